// The live page in a real browser: Debian's Chromium, headless, driven by playwright-core, in a
// window 1024 pixels wide. Serves a directory holding copies of the gauges, the skeleton fixture
// and a file that is no module, on a free port; works the gauges as a panel builder would; tries
// the server from another site's page and under another site's name; rebuilds the fixture under
// the running server, as a gauge author would; measures frame rates and latencies; keeps a
// screenshot of each step; and stops the server with Ctrl-C as a user would.
//
//   node live_page_test.mjs --panelhost PROGRAM --gauges DIRECTORY --fixture FILE
//       --fixture-edited FILE --screenshots DIRECTORY
//
// The figures are printed and written to figures.json beside the screenshots; none is checked.
import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync,
    writeFileSync} from "node:fs";
import http from "node:http";
import {tmpdir} from "node:os";
import path from "node:path";
import {parseArgs} from "node:util";
import {chromium} from "playwright-core";

const {values: options} = parseArgs({
    options: {
        "panelhost": {type: "string"},
        "gauges": {type: "string"},
        "fixture": {type: "string"},
        "fixture-edited": {type: "string"},
        "screenshots": {type: "string"},
    },
});
for (const name of ["panelhost", "gauges", "fixture", "fixture-edited", "screenshots"]) {
    assert.ok(options[name], `--${name} is needed`);
}
mkdirSync(options.screenshots, {recursive: true});

// Another site, as far as the browser knows: a name of its own that resolves to this machine.
const otherSite = "evil.example";
const chromiumArgs = [
    "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--host-resolver-rules=MAP ${otherSite} 127.0.0.1`,
];
const viewport = {width: 1024, height: 768};
const waitLimit = 10000; // ms any one wait may take
const figures = {};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length === 0 ? null : sorted[Math.floor(sorted.length / 2)];
};

// The directory served: a copy of every gauge module, the fixture, and a file that is no module.
function servedDirectory() {
    const directory = mkdtempSync(path.join(tmpdir(), "live_page_test_"));
    const modules = [];
    const walk = (at) => {
        for (const entry of readdirSync(at, {withFileTypes: true})) {
            const file = path.join(at, entry.name);
            if (entry.isDirectory()) {
                walk(file);
            } else if (entry.name.endsWith(".so")) {
                modules.push(file);
            }
        }
    };
    walk(options.gauges);
    for (const module of modules) {
        copyFileSync(module, path.join(directory, path.basename(module)));
    }
    copyFileSync(options.fixture, path.join(directory, "skeleton_fixture.so"));
    writeFileSync(path.join(directory, "notes.so"), "not a module\n");
    return directory;
}

// Puts `from` (or its first `bytes` bytes) in place of `to` as a linker does: written beside it,
// then renamed over it.
function build(from, to, bytes) {
    const written = `${to}.tmp`;
    const data = readFileSync(from);
    writeFileSync(written, bytes === undefined ? data : data.subarray(0, bytes));
    renameSync(written, to);
}

// The server, started on a free port; resolves with the page's address once it prints it.
function startServer(directory) {
    const server = spawn(options.panelhost, ["serve", directory, "--port", "0"],
        {stdio: ["ignore", "pipe", "pipe"]});
    let output = "";
    let errors = "";
    server.stderr.on("data", (chunk) => {
        errors += chunk;
    });
    const address = new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no address printed: ${output}`)),
            waitLimit);
        server.stdout.on("data", (chunk) => {
            output += chunk;
            const found = output.match(/open (http:\/\/\S+\/)/);
            if (found) {
                clearTimeout(timer);
                resolve(found[1]);
            }
        });
        server.on("exit", (code) => reject(new Error(`the server ended (${code}): ${output}`)));
    });
    const stopped = new Promise((resolve) => server.on("exit", (code, signal) =>
        resolve({code, signal, output, errors})));
    return {server, address, stopped};
}

// The host's state of a gauge, asked of the server.
async function hostState(page, gauge) {
    return page.evaluate((gauge) => fetch(`/api/gauges/${gauge}/state`)
        .then((answer) => answer.json()), gauge);
}

// The pixels of a box of the gauge (in gauge pixels) as the page shows its picture, with the
// frame the picture is of.
async function pictureBox(page, box) {
    return page.evaluate((box) => {
        const picture = document.querySelector("#picture");
        const scale = picture.width / Number(picture.dataset.width);
        const pixels = picture.getContext("2d").getImageData(box.x * scale, box.y * scale,
            box.width * scale, box.height * scale).data;
        return {frame: Number(picture.dataset.frame), pixels: Array.from(pixels)};
    }, box);
}

function changedPixels(before, after) {
    let changed = 0;
    for (let i = 0; i < before.pixels.length; i += 4) {
        if ([0, 1, 2].some((c) => Math.abs(before.pixels[i + c] - after.pixels[i + c]) > 48)) {
            ++changed;
        }
    }
    return changed;
}

// Pixels of a box that are clearly of one colour: "red" or "green".
function colouredPixels(box, colour) {
    let count = 0;
    for (let i = 0; i < box.pixels.length; i += 4) {
        const [r, g, b] = box.pixels.slice(i, i + 3);
        const strong = colour === "red" ? r : g;
        const others = colour === "red" ? Math.max(g, b) : Math.max(r, b);
        if (strong > 150 && others < 90) {
            ++count;
        }
    }
    return count;
}

// Waits until the host's state of the gauge shown passes `test`, then until the page shows a
// picture drawn after that state: whatever the state holds has been through a panel update.
async function waitForHost(page, test, what) {
    const deadline = Date.now() + waitLimit;
    for (;;) {
        const state = await page.evaluate(() =>
            fetch(`/api/gauges/${location.hash.slice(1)}/state`).then((answer) => answer.json()));
        if (test(state)) {
            await page.waitForFunction((frame) =>
                Number(document.querySelector("#picture").dataset.frame) > frame, state.frame,
            {timeout: waitLimit});
            return state;
        }
        assert.ok(Date.now() < deadline, `the host never showed ${what}`);
        await sleep(50);
    }
}

const variable = (state, token) => state.variables.find((known) => known.token === token).value;
const named = (state, name) => state.named.find((known) => known.name === name).value;

async function showGauge(page, name) {
    await page.selectOption("#gauge-select", name);
    await page.waitForFunction((name) =>
        document.querySelector("#picture").dataset.gauge === name, name, {timeout: waitLimit});
    const size = await page.evaluate(() => fetch(`/api/gauges/${location.hash.slice(1)}`)
        .then((response) => response.json()));
    await page.evaluate((size) => {
        document.querySelector("#picture").dataset.width = size.width;
    }, size);
    return size;
}

// The page position of a gauge point's pixel centre.
async function pagePoint(page, gauge, x, y) {
    const bounds = await page.locator("#picture").boundingBox();
    return {
        x: bounds.x + (x + 0.5) * bounds.width / gauge.width,
        y: bounds.y + (y + 0.5) * bounds.height / gauge.height,
    };
}

// What the page says about its frames: updates, frames shown and new pictures a second.
async function rates(page) {
    const text = await page.locator("#rates").textContent();
    const found = text.match(/(\d+) updates a second · (\d+) frames a second shown, (\d+) of/);
    return found ? {updates: Number(found[1]), shown: Number(found[2]), painted: Number(found[3])}
        : null;
}

async function startingState(page) {
    await showGauge(page, "QX_Heli_Baroheight");
    // Every slider agrees with its number from the first frame on, the altimeter on the
    // standard setting.
    const rows = await page.$$eval(".variable", (rows) => rows.map((row) => {
        const [slider, number] = row.querySelectorAll("input");
        return {token: Number(row.dataset.token), slider: Number(slider.value),
            number: Number(number.value)};
    }));
    assert.deepEqual(rows.map((row) => row.token), [74, 75, 76, 109]);
    for (const row of rows) {
        // The number shows four decimals at most.
        assert.ok(Math.abs(row.slider - row.number) < 1e-4, `slider and number of ${row.token}`);
    }
    assert.equal(rows[1].number, 1013.25);
    assert.equal(rows[2].number.toFixed(2), "29.92");
}

async function layoutAt1024(page) {
    for (const gauge of ["QX_Heli_Courseplot", "QX_Heli_Baroheight", "QX_Heli_Weatherscan"]) {
        await showGauge(page, gauge);
        const layout = await page.evaluate(() => ({
            scrollWidth: document.documentElement.scrollWidth,
            rows: [...document.querySelectorAll(".variable")].map((row) => {
                const [slider, number] = [...row.querySelectorAll("input")]
                    .map((input) => input.getBoundingClientRect());
                const role = row.querySelector(".role").getBoundingClientRect();
                const middle = (box) => (box.top + box.bottom) / 2;
                return {sameLine: Math.abs(middle(slider) - middle(number)) < 4,
                    right: Math.max(slider.right, number.right, role.right),
                    lines: Math.round(role.height / 19.6)};
            }),
        }));
        assert.ok(layout.scrollWidth <= viewport.width, `${gauge}: no sideways scrolling`);
        for (const row of layout.rows) {
            assert.ok(row.sameLine, `${gauge}: a slider and its number on one line`);
            assert.ok(row.right <= viewport.width, `${gauge}: a row within the window`);
            assert.ok(row.lines <= 2, `${gauge}: a role on two lines at most`);
        }
    }
    await page.screenshot({path: path.join(options.screenshots, "layout_1024.png")});
}

async function altimeterNeedle(page) {
    await showGauge(page, "QX_Heli_Baroheight");
    // The long needle at 250 ft points right, at 750 ft left: both stretches of the dial are
    // clear of numerals, drums and readouts.
    const right = {x: 160, y: 126, width: 70, height: 24};
    const left = {x: 42, y: 126, width: 70, height: 24};
    const setAltitude = async (feet) => {
        await page.locator('input[type="range"][data-token="74"]').fill(String(feet));
        await waitForHost(page, (state) => variable(state, 74) === feet, `altitude ${feet}`);
        return Promise.all([right, left].map((box) => pictureBox(page, box)));
    };
    const before = await setAltitude(250);
    const after = await setAltitude(750);
    await page.screenshot({path: path.join(options.screenshots, "altimeter.png")});
    assert.ok(changedPixels(before[0], after[0]) > 100, "the needle left the right of the dial");
    assert.ok(changedPixels(before[1], after[1]) > 100, "the needle came to the left");
}

async function headingKnob(page) {
    const gauge = await showGauge(page, "QX_Heli_Courseplot");
    await page.locator('input[type="number"][data-token="107"]').fill("0");
    await page.locator('input[type="number"][data-token="107"]').press("Enter");
    const headingWindow = {x: 82, y: 253, width: 40, height: 23};
    await waitForHost(page, (state) => variable(state, 107) === 0, "heading setting 0");
    const before = await pictureBox(page, headingWindow);
    // The right half of the HEADING SET knob, at the lower left.
    const knob = await pagePoint(page, gauge, 46, 274);
    await page.mouse.move(knob.x, knob.y);
    await page.locator("#tooltip", {hasText: "HSI"}).waitFor({timeout: waitLimit});
    assert.match(await page.locator("#picture").evaluate((picture) => picture.style.cursor),
        /svg/, "an arrow cursor over the knob");
    await page.mouse.down();
    await page.mouse.up();
    await page.locator("#key-log li", {hasText: "0x10157"}).waitFor({timeout: waitLimit});
    await waitForHost(page, (state) => variable(state, 107) === 1, "heading setting 1");
    const after = await pictureBox(page, headingWindow);
    await page.screenshot({path: path.join(options.screenshots, "hsi.png")});
    assert.ok(changedPixels(before, after) > 10, "the HDG readout changed");
}

async function testButton(page) {
    const gauge = await showGauge(page, "QX_Liner_Groundclear");
    const flag = {x: 160, y: 55, width: 53, height: 61};
    const button = await pagePoint(page, gauge, 37, 263);
    const press = async (ratest) => {
        await page.mouse.click(button.x, button.y);
        await waitForHost(page, (state) => named(state, "ratest") === ratest, `ratest ${ratest}`);
        return colouredPixels(await pictureBox(page, flag), "red");
    };
    assert.equal(colouredPixels(await pictureBox(page, flag), "red"), 0, "no flag at first");
    assert.ok(await press(1) > 400, "the red flag shows during the test");
    await page.screenshot({path: path.join(options.screenshots, "radio_altimeter.png")});
    assert.equal(await press(0), 0, "the flag goes with the test");
}

async function rowsOfTheGaugeShown(page) {
    await showGauge(page, "QX_Heli_Weatherscan");
    await page.locator(".named").nth(6).waitFor({timeout: waitLimit});
    assert.equal(await page.locator(".named").count(), 7, "the radar's seven named variables");
    await showGauge(page, "QX_Liner_Bearingpair");
    await page.waitForFunction(() => document.querySelectorAll(".variable").length === 3,
        null, {timeout: waitLimit});
    assert.equal(await page.locator(".named").count(), 0, "none of the radar's rows stay");
    assert.ok(await page.locator("#no-named").isVisible());
    assert.deepEqual(await page.$$eval(".variable", (rows) =>
        rows.map((row) => Number(row.dataset.token))), [81, 550, 59]);
    await page.screenshot({path: path.join(options.screenshots, "vor_rmi.png")});
    // And the radar's rows work when it is shown again.
    await showGauge(page, "QX_Heli_Weatherscan");
    await page.locator('input[data-name="rangpos"]').fill("3");
    await page.locator('input[data-name="rangpos"]').press("Enter");
    await waitForHost(page, (state) => named(state, "rangpos") === 3, "rangpos 3");
    assert.equal(await page.locator("#message").isVisible(), false, "no refusal shown");
}

async function refusedFilesListed(page) {
    const refused = page.locator("#refused-files li");
    await refused.first().waitFor({timeout: waitLimit});
    assert.equal(await refused.count(), 1);
    assert.match(await refused.textContent(), /notes\.so: /);
}

// The status the server answered a request with, whose URL holds `part`, as the browser saw it
// come in (whether or not it let the page see it).
async function answeredStatus(page, act, part) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Network.enable");
    // The browser's events about one request may come in any order.
    const urls = new Map();
    const statuses = new Map();
    let found = null;
    const answered = new Promise((resolve) => {
        found = () => {
            for (const [id, url] of urls) {
                if (url.includes(part) && statuses.has(id)) {
                    resolve(statuses.get(id));
                }
            }
        };
    });
    cdp.on("Network.requestWillBeSent", (event) => {
        urls.set(event.requestId, event.request.url);
        found();
    });
    cdp.on("Network.responseReceivedExtraInfo", (event) => {
        statuses.set(event.requestId, event.statusCode);
        found();
    });
    cdp.on("Network.responseReceived", (event) => {
        urls.set(event.requestId, event.response.url);
        statuses.set(event.requestId, event.response.status);
        found();
    });
    await act();
    const status = await Promise.race([answered, sleep(waitLimit).then(() => null)]);
    await cdp.detach();
    return status;
}

// Another site's page, on a server of its own, that switches the radio altimeter's test mode
// on through the browser.
async function crossSiteRefused(browser, url, ownPage) {
    const port = new URL(url).port;
    const attack = `<!DOCTYPE html><script>
        fetch("http://127.0.0.1:${port}/api/gauges/QX_Liner_Groundclear/named/ratest?value=1",
            {method: "POST", mode: "no-cors"}).catch(() => {});
        </script>`;
    const site = http.createServer((request, response) => {
        response.setHeader("Content-Type", "text/html");
        response.end(attack);
    });
    await new Promise((resolve) => site.listen(0, "127.0.0.1", resolve));
    const page = await browser.newPage({viewport});
    try {
        const before = named(await hostState(ownPage, "QX_Liner_Groundclear"), "ratest");
        const status = await answeredStatus(page,
            () => page.goto(`http://${otherSite}:${site.address().port}/`), "/ratest");
        assert.equal(status, 403, "the server refuses another site's write");
        assert.equal(named(await hostState(ownPage, "QX_Liner_Groundclear"), "ratest"), before,
            "the test mode is as it was");

        // The other site's name made to resolve to this machine (DNS rebinding).
        const rebound = await page.goto(`http://${otherSite}:${port}/`);
        assert.equal(rebound.status(), 403, "a page under another site's name is refused");
        const posted = await page.evaluate(() => fetch(
            "/api/gauges/QX_Liner_Groundclear/named/ratest?value=1", {method: "POST"})
            .then(async (answer) => ({status: answer.status, body: await answer.json()})));
        assert.equal(posted.status, 403);
        assert.match(posted.body.error, /does not name this server/);
        assert.equal(named(await hostState(ownPage, "QX_Liner_Groundclear"), "ratest"), before);
        await page.screenshot({path: path.join(options.screenshots, "other_site.png")});
    } finally {
        await page.close();
        site.close();
    }
}

async function reloadAfterRebuild(page, directory) {
    const file = path.join(directory, "skeleton_fixture.so");
    const gauge = await showGauge(page, "skeleton_fixture");
    const slashes = {x: 10, y: 90, width: 80, height: 20};
    await page.locator('input[type="number"][data-token="103"]').fill("42");
    await page.locator('input[type="number"][data-token="103"]').press("Enter");
    await waitForHost(page, (state) => variable(state, 103) === 42, "variable 103 at 42");
    const before = await pictureBox(page, slashes);
    assert.ok(colouredPixels(before, "red") > 20, "red slashes before");

    const built = Date.now();
    build(options["fixture-edited"], file);
    await page.waitForFunction(() =>
        document.querySelector("#picture").dataset.generation === "2", null,
    {timeout: waitLimit});
    const seen = Date.now() - built;
    await page.locator("#module", {hasText: "reloaded"}).waitFor({timeout: waitLimit});
    await page.evaluate((width) => {
        document.querySelector("#picture").dataset.width = width;
    }, gauge.width);
    const after = await pictureBox(page, slashes);
    assert.equal(colouredPixels(after, "red"), 0, "no red slashes after");
    assert.ok(colouredPixels(after, "green") > 20, "green slashes after");
    assert.equal(await page.locator('input[type="number"][data-token="103"]').inputValue(), "42",
        "the host variable kept");
    const knob = await pagePoint(page, gauge, 50, 50);
    await page.mouse.move(knob.x, knob.y);
    await page.locator("#tooltip", {hasText: "Fixture, edited"}).waitFor({timeout: waitLimit});
    await page.screenshot({path: path.join(options.screenshots, "reloaded.png")});

    // A build that broke off is refused, and the last good one runs on.
    build(options.fixture, file, 2000);
    await page.locator("#refusal", {hasText: "keeps running"}).waitFor({timeout: waitLimit});
    assert.match(await page.locator("#refusal").textContent(), /skeleton_fixture\.so: /);
    const frame = await page.evaluate(() => Number(document.querySelector("#picture").dataset.frame));
    await page.waitForFunction((frame) =>
        Number(document.querySelector("#picture").dataset.frame) > frame, frame,
    {timeout: waitLimit});
    await page.screenshot({path: path.join(options.screenshots, "refused.png")});
    build(options.fixture, file);
    await page.waitForFunction(() =>
        document.querySelector("#picture").dataset.generation === "3", null,
    {timeout: waitLimit});
    // The refusal goes with a good build.
    await page.locator("#refusal").waitFor({state: "hidden", timeout: waitLimit});
    figures.reload_seen_ms = seen;
}

// Figures

async function setRate(page, rate) {
    await runAt(page, rate, true);
}

async function setScale(page, scale) {
    await page.selectOption("#scale", String(scale));
    await page.waitForFunction((scale) => {
        const picture = document.querySelector("#picture");
        return picture.width === scale * Number(picture.dataset.width);
    }, scale, {timeout: waitLimit});
}

// The page's rates once a second for `seconds`, after one to settle: the medians.
async function sampleRates(page, seconds = 4) {
    await sleep(1500);
    const samples = [];
    for (let i = 0; i < seconds; ++i) {
        samples.push(await rates(page));
        await sleep(1000);
    }
    return {updates: median(samples.map((sample) => sample.updates)),
        painted: median(samples.map((sample) => sample.painted)),
        shown: median(samples.map((sample) => sample.shown))};
}

// The radar's picture changes at every update; the HSI's does while its heading turns.
async function frameRates(page, url) {
    figures.frame_rates = [];
    for (const gauge of ["QX_Heli_Weatherscan", "QX_Heli_Courseplot"]) {
        await showGauge(page, gauge);
        await setRate(page, 60);
        const stop = gauge === "QX_Heli_Courseplot" ? turnHeading(url) : () => {};
        for (const scale of [1, 2, 3]) {
            await setScale(page, scale);
            figures.frame_rates.push({gauge, scale, rate: 60, ...await sampleRates(page)});
        }
        stop();
        await page.screenshot({path: path.join(options.screenshots, `${gauge}_scale_3.png`)});
        await setScale(page, 2);
        await setRate(page, 18);
    }
}

// Turns the HSI's heading on and on from outside the browser, as another panel part would,
// sixty times a second; stops when the returned function is called.
function turnHeading(url) {
    let heading = 0;
    let busy = false;
    const timer = setInterval(async () => {
        if (busy) {
            return;
        }
        busy = true;
        heading = (heading + 1) % 360;
        await fetch(new URL(`api/gauges/QX_Heli_Courseplot/variables/81?value=${heading}`, url),
            {method: "POST"}).catch(() => {});
        busy = false;
    }, 1000 / 60);
    return () => clearInterval(timer);
}

// The HSI's updates a second as the host counts them while its heading turns, with nobody
// watching and with one page watching at scale 3.
async function watchingCost(browser, url, page) {
    await showGauge(page, "QX_Heli_Courseplot");
    await setRate(page, 60);
    const stop = turnHeading(url);
    const measure = async (on) => {
        const counts = [];
        await sleep(1500);
        for (let i = 0; i < 4; ++i) {
            counts.push((await hostState(on, "QX_Heli_Courseplot")).measured_rate);
            await sleep(1000);
        }
        return median(counts);
    };
    await showGauge(page, "QX_Classic_Timepiece");
    const unwatched = await measure(page);
    const watcher = await browser.newPage({viewport});
    await watcher.goto(`${url}#QX_Heli_Courseplot`);
    await showGauge(watcher, "QX_Heli_Courseplot");
    await setScale(watcher, 3);
    const watched = await measure(watcher);
    const shown = await rates(watcher);
    await watcher.close();
    stop();
    await showGauge(page, "QX_Heli_Courseplot");
    await setRate(page, 18);
    figures.watching = {gauge: "QX_Heli_Courseplot", rate: 60, unwatched, watched_scale_3: watched,
        painted_scale_3: shown.painted};
}

async function sixPages(browser, url, page) {
    await showGauge(page, "QX_Classic_Timepiece");
    const gauges = ["QX_Classic_Timepiece", "QX_Heli_Baroheight", "QX_Heli_Courseplot",
        "QX_Heli_Weatherscan", "QX_Liner_Bearingpair", "QX_Liner_Groundclear"];
    const pages = [];
    for (const gauge of gauges) {
        const page = await browser.newPage({viewport});
        await page.goto(`${url}#${gauge}`);
        await page.waitForFunction((gauge) =>
            document.querySelector("#picture").dataset.gauge === gauge, gauge,
        {timeout: waitLimit});
        pages.push(page);
    }
    // The HSI's heading turned all along, so that its picture changes at every update.
    const stop = turnHeading(url);
    const measured = await Promise.all(pages.map((page) => sampleRates(page)));
    stop();
    figures.six_pages = gauges.map((gauge, i) => ({gauge, rate: 18, scale: 2, ...measured[i]}));
    await pages[2].screenshot({path: path.join(options.screenshots, "six_pages_hsi.png")});
    for (const page of pages) {
        await page.close();
    }
}

// From a change of the HSI's heading on the page to the picture showing it, as the page
// measures it, at each rate and while paused.
async function latencies(page) {
    await showGauge(page, "QX_Heli_Courseplot");
    await setScale(page, 2);
    figures.latency = [];
    for (const [rate, running, changes, apart] of
        [[18, true, 15, 200], [60, true, 15, 200], [18, false, 15, 200], [1, true, 9, 100]]) {
        await runAt(page, rate, running);
        const measured = [];
        // Each change is made a share of an update's period later than the one before, the
        // shares spread evenly (by the golden ratio), so that the changes do not keep step with
        // the panel clock.
        const period = 1000 / rate;
        for (let i = 0; i < changes; ++i) {
            await page.evaluate(() => {
                delete document.querySelector("#picture").dataset.changeShown;
            });
            const slider = page.locator('input[type="range"][data-token="81"]');
            await slider.fill(String(100 + 7 * i));
            const shown = await page.waitForFunction(() =>
                document.querySelector("#picture").dataset.changeShown, null,
            {timeout: waitLimit});
            measured.push(Number(await shown.jsonValue()));
            await sleep(apart + ((i * 0.618034) % 1) * period);
        }
        figures.latency.push({gauge: "QX_Heli_Courseplot", scale: 2,
            rate: running ? rate : "paused", changes, median_ms: median(measured),
            slowest_ms: Math.max(...measured)});
    }
    await runAt(page, 18, true);
}

// Runs the gauge shown at `rate`, or pauses it.
async function runAt(page, rate, running) {
    const runs = async () => (await page.locator("#run").textContent()) === "Pause";
    if (running && !await runs()) {
        await page.locator("#run").click();
        await page.locator("#run", {hasText: "Pause"}).waitFor({timeout: waitLimit});
    }
    await page.locator("#rate").fill(String(rate));
    await page.locator("#rate").press("Enter");
    await page.waitForFunction(async (rate) => {
        const gauge = location.hash.slice(1);
        return (await (await fetch(`/api/gauges/${gauge}/state`)).json()).rate === rate;
    }, rate, {timeout: waitLimit});
    if (!running && await runs()) {
        await page.locator("#run").click();
        await page.locator("#run", {hasText: "Run"}).waitFor({timeout: waitLimit});
    }
}

const directory = servedDirectory();
const {server, address, stopped} = startServer(directory);
let browser = null;
let failed = false;
try {
    const url = await address;
    browser = await chromium.launch({executablePath: "/usr/bin/chromium", args: chromiumArgs});
    const page = await browser.newPage({viewport});
    page.on("pageerror", (error) => {
        failed = true;
        console.error(`page error: ${error.message}`);
    });
    await page.goto(url);
    for (const [name, step] of [
        ["each gauge starts in an operating state, its sliders agreeing", startingState],
        ["the page holds its layout in a window 1024 pixels wide", layoutAt1024],
        ["the files that cannot be served are listed with their faults", refusedFilesListed],
        ["the altimeter's altitude slider moves its long needle", altimeterNeedle],
        ["the HSI's HEADING SET knob sends its key event and moves the readout", headingKnob],
        ["the radio altimeter's test button shows and hides the red flag", testButton],
        ["each gauge shows its own rows only", rowsOfTheGaugeShown],
        ["another site's page cannot work the gauges", (page) =>
            crossSiteRefused(browser, url, page)],
        ["a rebuilt module is reloaded, a broken build refused", (page) =>
            reloadAfterRebuild(page, directory)],
        ["figures: frame rates at scales 1 to 3", (page) => frameRates(page, url)],
        ["figures: what watching costs the panel updates", (page) =>
            watchingCost(browser, url, page)],
        ["figures: six pages at once", (page) => sixPages(browser, url, page)],
        ["figures: from a slider to the picture", latencies],
    ]) {
        const started = Date.now();
        await step(page);
        console.log(`ok: ${name} (${Date.now() - started} ms)`);
    }
    figures.measured = new Date().toISOString();
    writeFileSync(path.join(options.screenshots, "figures.json"),
        `${JSON.stringify(figures, null, 2)}\n`);
    console.log(JSON.stringify(figures, null, 2));
} catch (error) {
    failed = true;
    console.error(`failed: ${error.stack}`);
} finally {
    await browser?.close();
    server.kill("SIGINT");
}
const end = await stopped;
rmSync(directory, {recursive: true, force: true});
if (end.code !== 0 || !end.output.includes("panelhost serve: stopped")) {
    failed = true;
    console.error(`the server did not stop cleanly on Ctrl-C (${end.code ?? end.signal}): ` +
        end.errors);
}
console.log(failed ? "0 passed, 1 failed" : "1 passed, 0 failed");
process.exit(failed ? 1 : 0);
