// The live page in a real browser: Debian's Chromium, headless, driven by playwright-core. Starts
// `panelhost serve` on a free port, works three gauges as a panel builder would, keeps a
// screenshot of each step, and stops the server with Ctrl-C as a user would.
//
//   node live_page_test.mjs --panelhost PROGRAM --gauges DIRECTORY --screenshots DIRECTORY
import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {mkdirSync} from "node:fs";
import path from "node:path";
import {parseArgs} from "node:util";
import {chromium} from "playwright-core";

const {values: options} = parseArgs({
    options: {
        panelhost: {type: "string"},
        gauges: {type: "string"},
        screenshots: {type: "string"},
    },
});
for (const name of ["panelhost", "gauges", "screenshots"]) {
    assert.ok(options[name], `--${name} is needed`);
}
mkdirSync(options.screenshots, {recursive: true});

const chromiumArgs = [
    "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
];
const waitLimit = 10000; // ms any one wait may take

// The server, started on a free port; resolves with the page's address once it prints it.
function startServer() {
    const server = spawn(options.panelhost, ["serve", options.gauges, "--port", "0"],
        {stdio: ["ignore", "pipe", "inherit"]});
    let output = "";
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
        resolve({code, signal, output})));
    return {server, address, stopped};
}

// The pixels of a box of the gauge (in gauge pixels) as the page shows its picture, with the
// frame the picture is of.
async function pictureBox(page, box) {
    return page.evaluate((box) => {
        const picture = document.querySelector("#picture");
        const canvas = document.createElement("canvas");
        canvas.width = picture.naturalWidth;
        canvas.height = picture.naturalHeight;
        const context = canvas.getContext("2d");
        context.drawImage(picture, 0, 0);
        const scale = picture.naturalWidth / picture.dataset.width;
        const pixels = context.getImageData(box.x * scale, box.y * scale, box.width * scale,
            box.height * scale).data;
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

function redPixels(box) {
    let red = 0;
    for (let i = 0; i < box.pixels.length; i += 4) {
        const [r, g, b] = box.pixels.slice(i, i + 3);
        if (r > 150 && g < 90 && b < 90) {
            ++red;
        }
    }
    return red;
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
            return;
        }
        assert.ok(Date.now() < deadline, `the host never showed ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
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

// Moves the altitude slider and answers the picture's boxes once it shows the new altitude.
async function setAltitude(page, feet, boxes) {
    await page.locator('input[type="range"][data-token="74"]').fill(String(feet));
    await waitForHost(page, (state) => variable(state, 74) === feet, `altitude ${feet}`);
    return Promise.all(boxes.map((box) => pictureBox(page, box)));
}

async function altimeterNeedle(page) {
    await showGauge(page, "QX_Heli_Baroheight");
    // The long needle at 250 ft points right, at 750 ft left: both stretches of the dial are
    // clear of numerals, drums and readouts.
    const right = {x: 160, y: 126, width: 70, height: 24};
    const left = {x: 42, y: 126, width: 70, height: 24};
    const before = await setAltitude(page, 250, [right, left]);
    const after = await setAltitude(page, 750, [right, left]);
    await page.screenshot({path: path.join(options.screenshots, "altimeter.png")});
    assert.ok(changedPixels(before[0], after[0]) > 100, "the needle left the right of the dial");
    assert.ok(changedPixels(before[1], after[1]) > 100, "the needle came to the left");
}

async function headingKnob(page) {
    const gauge = await showGauge(page, "QX_Heli_Courseplot");
    const headingWindow = {x: 82, y: 253, width: 40, height: 23};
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
        return redPixels(await pictureBox(page, flag));
    };
    assert.equal(redPixels(await pictureBox(page, flag)), 0, "no flag before the test");
    assert.ok(await press(1) > 400, "the red flag shows during the test");
    await page.screenshot({path: path.join(options.screenshots, "radio_altimeter.png")});
    assert.equal(await press(0), 0, "the flag goes with the test");
}

const {server, address, stopped} = startServer();
let browser = null;
let failed = false;
try {
    const url = await address;
    browser = await chromium.launch({executablePath: "/usr/bin/chromium", args: chromiumArgs});
    const page = await browser.newPage({viewport: {width: 1280, height: 900}});
    page.on("pageerror", (error) => {
        failed = true;
        console.error(`page error: ${error.message}`);
    });
    await page.goto(url);
    for (const [name, step] of [
        ["the altimeter's altitude slider moves its long needle", altimeterNeedle],
        ["the HSI's HEADING SET knob sends its key event and moves the readout", headingKnob],
        ["the radio altimeter's test button shows and hides the red flag", testButton],
    ]) {
        const started = Date.now();
        await step(page);
        console.log(`ok: ${name} (${Date.now() - started} ms)`);
    }
} catch (error) {
    failed = true;
    console.error(`failed: ${error.stack}`);
} finally {
    await browser?.close();
    server.kill("SIGINT");
}
const end = await stopped;
if (end.code !== 0 || !end.output.includes("panelhost serve: stopped")) {
    failed = true;
    console.error(`the server did not stop cleanly on Ctrl-C (${end.code ?? end.signal})`);
}
console.log(failed ? "0 passed, 1 failed" : "1 passed, 0 failed");
process.exit(failed ? 1 : 0);
