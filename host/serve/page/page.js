"use strict";
// The live page: one served gauge at a time, drawn by the host and pushed here as it changes,
// with a control for each host variable it reads, its named variables, the key events it sends,
// and clicks on the picture passed to the host's mouse handling at that gauge point. Frames and
// states come through the stream (stream.js), shared by the pages of this server in the
// browser; writes go to the server as requests, whose answers show at once.

const $ = (selector) => document.querySelector(selector);

// The cursors of the click areas: up and down arrows drawn here, the hand the browser's own.
function arrowCursor(path, hotspotY, fallback) {
    const svg = "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'>" +
        `<path d='${path}' fill='white' stroke='black' stroke-width='1.5'/></svg>`;
    return `url("data:image/svg+xml,${encodeURIComponent(svg)}") 12 ${hotspotY}, ${fallback}`;
}
const cursors = {
    "up arrow": arrowCursor("M12 2 L22 13 H16 V22 H8 V13 H2 Z", 2, "n-resize"),
    "down arrow": arrowCursor("M12 22 L22 11 H16 V2 H8 V11 H2 Z", 22, "s-resize"),
    "hand": "pointer",
    "default": "default",
};

const tooltipDelay = 500; // ms the pointer rests before the tooltip shows
const holdDelay = 350;    // ms a button is held before it repeats
const holdPeriod = 100;   // ms between repeats while held

const page = {
    served: null,       // the served gauges, as the server lists them
    gauge: null,        // the description of the gauge shown
    state: null,        // its last state
    scale: 2,
    controlsKey: "",    // the gauge, load and tokens the variable rows were built for
    namedKey: "",       // the gauge, load and names the named rows were built for
    lastKeyEvent: -1,
    choices: 0,         // gauges chosen so far
    generationShown: 0, // the load of the gauge's module its description is of
    describing: null,   // the description on its way after a reload, {name, promise}
    frame: {pending: null, painting: false},
    painted: [],        // times pictures were painted, in the last second
    shown: [],          // times frames were shown, painted or unchanged, in the last second
    change: null,       // the last change made here: the frame that shows it, and when
    changeShown: null,  // ms from the last change to the picture showing it
    lastShown: null,    // the frame shown last, and when
};

// Writes of host variables, one request at a time, the latest value of each token winning.
const writes = {pending: new Map(), inFlight: null, sending: false};

function gaugePath(suffix = "") {
    return `/api/gauges/${encodeURIComponent(page.gauge.name)}${suffix}`;
}

function showMessage(text) {
    const message = $("#message");
    message.textContent = text;
    message.hidden = !text;
}

async function request(method, path, parameters = {}) {
    const url = new URL(path, location.href);
    for (const [name, value] of Object.entries(parameters)) {
        url.searchParams.set(name, value);
    }
    const response = await fetch(url, {method});
    if (!response.ok) {
        let text = `${response.status} ${response.statusText}`;
        try {
            text = (await response.json()).error;
        } catch {
            // not JSON: the status says it
        }
        throw new Error(text);
    }
    return response;
}

async function getJSON(path, parameters) {
    return (await request("GET", path, parameters)).json();
}

// A write the page makes; a refusal is shown, not thrown. An answer that is the gauge's state
// shows at once.
async function post(path, parameters) {
    const gauge = page.gauge;
    const made = performance.now();
    try {
        const answer = await (await request("POST", path, parameters)).json();
        showMessage("");
        if (answer.variables && gauge === page.gauge) {
            // The change shows in the first frame drawn after it: the next update while the
            // gauge runs, the update the write ran while it is paused. That frame may be shown
            // already.
            page.change = {frame: answer.running ? answer.frame + 1 : answer.frame, made};
            changeShown(page.lastShown);
            // While a slider is dragged, its writes follow one another; only the last answer
            // is shown.
            if (writes.pending.size === 0) {
                showState(answer);
            }
        }
        return answer;
    } catch (error) {
        showMessage(error.message);
        return null;
    }
}

function formatNumber(value) {
    if (value === null) {
        return "not a number";
    }
    return Number.isInteger(value) ? String(value) : String(Number(value.toFixed(4)));
}

function formatTime(milliseconds) {
    return new Date(milliseconds).toLocaleTimeString();
}

function recent(times, now) {
    return times.filter((at) => at > now - 1000);
}

// Picture

// Sizing a canvas clears it, even to the size it has: the picture is sized only when its size
// changes, and then the next frame is a whole picture.
function sizePicture() {
    const picture = $("#picture");
    const width = page.gauge.width * page.scale;
    const height = page.gauge.height * page.scale;
    if (picture.width !== width || picture.height !== height) {
        picture.width = width;
        picture.height = height;
    }
}

// A frame from the stream. Frames are painted one at a time, the latest waiting its turn:
// one that comes while another is decoded replaces the one waiting.
function receiveFrame(frame) {
    if (!page.gauge || frame.gauge !== page.gauge.name || frame.scale !== page.scale) {
        return;
    }
    const waiting = page.frame.pending;
    if (frame.unchanged && waiting && !waiting.unchanged) {
        // The picture waiting is this frame's picture.
        frame = {...frame, unchanged: false, png: waiting.png};
    }
    page.frame.pending = frame;
    if (!page.frame.painting) {
        paintFrames();
    }
}

async function paintFrames() {
    page.frame.painting = true;
    try {
        while (page.frame.pending) {
            const frame = page.frame.pending;
            page.frame.pending = null;
            await paintFrame(frame);
        }
    } catch (error) {
        showMessage(`a frame cannot be shown: ${error.message}`);
    } finally {
        page.frame.painting = false;
    }
}

async function paintFrame(frame) {
    const picture = $("#picture");
    if (frame.generation !== page.generationShown) {
        await describeGauge(frame.gauge);
    }
    if (!frame.unchanged) {
        const bitmap = await createImageBitmap(new Blob([frame.png], {type: "image/png"}));
        if (frame.gauge !== page.gauge.name || frame.scale !== page.scale) {
            bitmap.close();
            return;
        }
        if (picture.width !== bitmap.width || picture.height !== bitmap.height) {
            picture.width = bitmap.width;
            picture.height = bitmap.height;
        }
        const context = picture.getContext("2d");
        context.clearRect(0, 0, picture.width, picture.height);
        context.drawImage(bitmap, 0, 0);
        bitmap.close();
        page.painted.push(performance.now());
    }
    picture.dataset.gauge = frame.gauge;
    picture.dataset.frame = frame.frame;
    picture.dataset.generation = frame.generation;
    page.lastShown = {frame: frame.frame, at: performance.now()};
    page.shown.push(page.lastShown.at);
    changeShown(page.lastShown);
}

// Measures the time from the last change made here to a frame shown that shows it.
function changeShown(shown) {
    if (page.change && shown && shown.frame >= page.change.frame && shown.at > page.change.made) {
        page.changeShown = shown.at - page.change.made;
        $("#picture").dataset.changeShown = page.changeShown.toFixed(1);
        page.change = null;
    }
}

// Host variables

function variableRow(variable) {
    const row = document.createElement("div");
    row.className = "variable";
    row.dataset.token = variable.token;
    const label = document.createElement("div");
    label.className = "role";
    label.title = variable.description || "not in the README's table for this gauge";
    const token = document.createElement("b");
    token.textContent = variable.token;
    label.append(token, " ", variable.role || "(no role given)");

    const value = variable.value ?? 0;
    const slider = document.createElement("input");
    slider.type = "range";
    slider.step = "any";
    slider.dataset.token = variable.token;
    slider.setAttribute("aria-label", `${variable.token} ${variable.role || ""}`);
    setSlider(slider, variable, value);

    const number = document.createElement("input");
    number.type = "number";
    number.step = "any";
    number.value = formatNumber(variable.value);
    number.dataset.token = variable.token;
    number.setAttribute("aria-label", `${variable.token} value`);

    slider.addEventListener("input", () => {
        number.value = formatNumber(Number(slider.value));
        writeVariable(variable.token, slider.value);
    });
    number.addEventListener("change", () => {
        setSlider(slider, variable, Number(number.value));
        writeVariable(variable.token, number.value);
    });
    row.append(label, slider, number);
    return row;
}

// The slider's span is the variable's usual one, widened to take a value outside it, so that
// slider and number always agree. What is unchanged is left alone: the page is updated many
// times a second.
function setSlider(slider, variable, value) {
    const lowest = String(Math.min(variable.lowest ?? 0, value));
    const highest = String(Math.max(variable.highest ?? 100, value));
    if (slider.min !== lowest) {
        slider.min = lowest;
    }
    if (slider.max !== highest) {
        slider.max = highest;
    }
    if (Number(slider.value) !== value) {
        slider.value = value;
    }
}

function setText(input, text) {
    if (input.value !== text) {
        input.value = text;
    }
}

function writeVariable(token, value) {
    writes.pending.set(token, value);
    if (!writes.sending) {
        sendWrites();
    }
}

async function sendWrites() {
    writes.sending = true;
    while (writes.pending.size > 0) {
        const [token, value] = writes.pending.entries().next().value;
        writes.pending.delete(token);
        writes.inFlight = token;
        await post(gaugePath(`/variables/${token}`), {value});
    }
    writes.inFlight = null;
    writes.sending = false;
}

function showVariables(variables) {
    const body = $("#variables");
    const key = `${page.gauge.name}#${page.state.module.generation}:` +
        variables.map((variable) => variable.token).join(",");
    if (key !== page.controlsKey) {
        body.replaceChildren(...variables.map(variableRow));
        page.controlsKey = key;
        return;
    }
    for (const variable of variables) {
        if (writes.pending.has(variable.token) || writes.inFlight === variable.token) {
            continue;
        }
        const row = body.querySelector(`.variable[data-token="${variable.token}"]`);
        const [slider, number] = row.querySelectorAll("input");
        if (variable.value !== null && !slider.matches(":active")) {
            setSlider(slider, variable, variable.value);
        }
        if (document.activeElement !== number) {
            setText(number, formatNumber(variable.value));
        }
    }
}

// Named variables

function namedRow(named) {
    const row = document.createElement("div");
    row.className = "named";
    row.dataset.name = named.name;
    const label = document.createElement("span");
    label.textContent = named.name;
    const input = document.createElement("input");
    input.type = "number";
    input.step = "1";
    input.value = named.value;
    input.dataset.name = named.name;
    input.setAttribute("aria-label", named.name);
    input.addEventListener("change", () => {
        post(gaugePath(`/named/${encodeURIComponent(named.name)}`), {value: input.value});
    });
    row.append(label, input);
    return row;
}

function showNamed(named) {
    const body = $("#named");
    const key = `${page.gauge.name}#${page.state.module.generation}:` +
        named.map((variable) => variable.name).join(",");
    $("#no-named").hidden = named.length > 0;
    if (key !== page.namedKey) {
        body.replaceChildren(...named.map(namedRow));
        page.namedKey = key;
        return;
    }
    for (const variable of named) {
        const input = body.querySelector(`input[data-name="${variable.name}"]`);
        if (document.activeElement !== input) {
            setText(input, String(variable.value));
        }
    }
}

// Key events

function roleOf(token) {
    const variable = page.state.variables.find((known) => known.token === token);
    return variable && variable.role ? ` ${variable.role}` : "";
}

function showKeyEvents(events) {
    const last = events.length > 0 ? events[events.length - 1].sequence : 0;
    $("#no-key-events").hidden = events.length > 0;
    if (last === page.lastKeyEvent) {
        return;
    }
    page.lastKeyEvent = last;
    const items = events.slice().reverse().map((event) => {
        const item = document.createElement("li");
        item.value = event.sequence;
        const changes = event.changes.map((change) =>
            `${change.token}${roleOf(change.token)}: ${formatNumber(change.before)} → ` +
            formatNumber(change.after));
        item.textContent = `${event.id} with value ${event.value}, update ${event.frame}: ` +
            (changes.length > 0 ? changes.join("; ") : "the host does nothing with it");
        return item;
    });
    $("#key-log").replaceChildren(...items);
}

// The module file: when it was loaded, and a newer file refused.

function showModule(module) {
    const file = module.file.split("/").pop();
    const line = $("#module");
    const loads = module.generation > 1 ? `reloaded at ${formatTime(module.loaded_at)} ` +
        `(load ${module.generation})` : `loaded at ${formatTime(module.loaded_at)}`;
    const text = `${file}, ${loads}`;
    if (line.textContent !== text) {
        if (line.textContent && module.generation > 1) {
            line.classList.remove("reloaded");
            void line.offsetWidth; // starts the highlight again
            line.classList.add("reloaded");
        }
        line.textContent = text;
        line.title = module.file;
    }
    const refusal = $("#refusal");
    refusal.hidden = !module.refused;
    if (module.refused) {
        refusal.textContent = `The new ${file} was refused at ${formatTime(module.refused.at)}: ` +
            `${module.refused.reason}\nThe last good one keeps running.`;
    }
}

// State

function showRates() {
    const now = performance.now();
    page.painted = recent(page.painted, now);
    page.shown = recent(page.shown, now);
    if (!page.state) {
        return;
    }
    const change = page.changeShown === null ? "" :
        ` · last change shown after ${Math.round(page.changeShown)} ms`;
    $("#rates").textContent = `update ${page.state.frame} · ` +
        `${page.state.measured_rate} updates a second · ` +
        `${page.shown.length} frames a second shown, ${page.painted.length} of them new` + change;
}

function showState(state) {
    page.state = state;
    const run = state.running ? "Pause" : "Run";
    if ($("#run").textContent !== run) {
        $("#run").textContent = run;
    }
    $("#step").disabled = state.running;
    if (document.activeElement !== $("#rate")) {
        setText($("#rate"), String(state.rate));
    }
    showModule(state.module);
    showVariables(state.variables);
    showNamed(state.named);
    showKeyEvents(state.key_events);
    if (state.module.generation !== page.generationShown) {
        describeGauge(page.gauge.name);
    }
}

// The gauge list

function showGaugeList(served) {
    page.served = served;
    const select = $("#gauge-select");
    const names = served.gauges.map((gauge) => gauge.name);
    if ([...select.options].map((option) => option.value).join() !== names.join()) {
        select.replaceChildren(...names.map((name) => new Option(name, name)));
        if (page.gauge) {
            select.value = page.gauge.name;
        }
    }
    $("#picker").hidden = names.length < 2;
    if (page.gauge && !names.includes(page.gauge.name)) {
        showMessage(`${page.gauge.name} is not served any more: its file could not be loaded`);
    }
    $("#refused").hidden = served.refused.length === 0;
    $("#refused-files").replaceChildren(...served.refused.map((file) => {
        const item = document.createElement("li");
        item.textContent = file.reason;
        return item;
    }));
}

// Mouse on the picture

function gaugePoint(event) {
    const bounds = $("#picture").getBoundingClientRect();
    return {
        x: Math.floor((event.clientX - bounds.left) * page.gauge.width / bounds.width),
        y: Math.floor((event.clientY - bounds.top) * page.gauge.height / bounds.height),
    };
}

// The first click area holding the point, as the host tests them.
function rectAt(point) {
    return page.gauge.rects.find((rect) => point.x >= rect.x && point.x < rect.x + rect.width &&
        point.y >= rect.y && point.y < rect.y + rect.height);
}

const mouse = {tooltipTimer: 0, holdTimer: 0};

function stopHolding() {
    clearTimeout(mouse.holdTimer);
    clearInterval(mouse.holdTimer);
    mouse.holdTimer = 0;
}

function hideTooltip() {
    clearTimeout(mouse.tooltipTimer);
    $("#tooltip").hidden = true;
}

function setUpPicture() {
    const picture = $("#picture");
    picture.addEventListener("mousemove", (event) => {
        const point = gaugePoint(event);
        const rect = rectAt(point);
        picture.style.cursor = cursors[rect ? rect.cursor : "default"];
        $("#point").textContent = `gauge point ${point.x}, ${point.y}` +
            (rect ? ` · click area ${rect.index} (${rect.cursor}` +
                (rect.repeats ? ", repeats while held)" : ")") : "");
        hideTooltip();
        if (page.gauge.tooltip) {
            mouse.tooltipTimer = setTimeout(() => {
                const tooltip = $("#tooltip");
                tooltip.textContent = page.gauge.tooltip;
                tooltip.style.left = `${event.offsetX + 12}px`;
                tooltip.style.top = `${event.offsetY + 18}px`;
                tooltip.hidden = false;
            }, tooltipDelay);
        }
    });
    picture.addEventListener("mouseleave", () => {
        hideTooltip();
        stopHolding();
        $("#point").innerHTML = "&nbsp;";
    });
    picture.addEventListener("mousedown", (event) => {
        if (event.button !== 0) {
            return;
        }
        event.preventDefault();
        hideTooltip();
        const point = gaugePoint(event);
        post(gaugePath("/click"), point);
        const rect = rectAt(point);
        if (rect && rect.repeats) {
            mouse.holdTimer = setTimeout(() => {
                mouse.holdTimer = setInterval(() => post(gaugePath("/repeat"), point), holdPeriod);
            }, holdDelay);
        }
    });
    window.addEventListener("mouseup", stopHolding);
    window.addEventListener("blur", stopHolding);
}

// The stream

const hub = {port: null};

// Tells the stream what this page watches: the gauge shown at its scale, nothing while the page
// is hidden.
function watch() {
    const watching = page.gauge && !document.hidden ?
        {gauge: page.gauge.name, scale: page.scale} : null;
    hub.port.postMessage({watch: watching});
}

function receive(message) {
    switch (message.kind) {
    case "gauges":
        showGaugeList(message);
        break;
    case "state":
        if (page.gauge && message.gauge === page.gauge.name) {
            showState(message.state);
        }
        break;
    case "frame":
        receiveFrame(message);
        break;
    case "lost":
        showMessage(`the host does not answer: ${message.error}`);
        break;
    case "found":
        showMessage("");
        break;
    default:
        break;
    }
}

// Joins the stream shared by this server's pages, holding a Web Lock while the page lives so
// that the stream notices the page going however it goes.
async function joinStream() {
    const name = `panelhost-page-${Date.now()}-${Math.random()}`;
    if (navigator.locks) {
        await new Promise((held) => navigator.locks.request(name, () => {
            held();
            return new Promise(() => {});
        }));
    }
    if (typeof SharedWorker === "function") {
        hub.port = new SharedWorker("/stream.js", {name: "panelhost stream"}).port;
    } else {
        hub.port = new Worker("/stream.js");
    }
    hub.port.onmessage = (event) => receive(event.data);
    hub.port.postMessage({hello: name});
    window.addEventListener("pagehide", () => hub.port.postMessage({bye: true}));
    document.addEventListener("visibilitychange", watch);
}

// Choosing a gauge

// Frames and states that arrive while the description is on its way wait for the same one.
async function describeGauge(name) {
    if (page.describing?.name !== name) {
        const promise = getJSON(`/api/gauges/${encodeURIComponent(name)}`).finally(() => {
            if (page.describing?.promise === promise) {
                page.describing = null;
            }
        });
        page.describing = {name, promise};
    }
    const gauge = await page.describing.promise;
    if (page.gauge && page.gauge.name === name) {
        page.gauge = gauge;
        page.generationShown = gauge.generation;
        sizePicture();
    }
    return gauge;
}

async function choose(name) {
    // Of several choices made in quick succession, the last one made wins.
    const choice = ++page.choices;
    const gauge = await getJSON(`/api/gauges/${encodeURIComponent(name)}`);
    if (choice !== page.choices) {
        return;
    }
    page.gauge = gauge;
    page.generationShown = gauge.generation;
    page.state = null;
    page.controlsKey = "";
    page.namedKey = "";
    page.lastKeyEvent = -1;
    page.painted = [];
    page.shown = [];
    page.frame.pending = null;
    page.change = null;
    page.changeShown = null;
    page.lastShown = null;
    writes.pending.clear();
    $("#variables").replaceChildren();
    $("#named").replaceChildren();
    $("#no-named").hidden = true;
    $("#key-log").replaceChildren();
    $("#module").textContent = "";
    $("#refusal").hidden = true;
    $("#picture").getContext("2d").clearRect(0, 0, $("#picture").width, $("#picture").height);
    delete $("#picture").dataset.frame;
    $("#gauge-select").value = name;
    $("#gauge-name").textContent = name;
    document.title = `panelhost: ${name}`;
    history.replaceState(null, "", `#${encodeURIComponent(name)}`);
    sizePicture();
    watch();
}

async function start() {
    const served = await getJSON("/api/gauges");
    page.scale = served.scale;
    showGaugeList(served);
    const select = $("#gauge-select");
    for (let scale = 1; scale <= served.highest_scale; ++scale) {
        $("#scale").add(new Option(`${scale}x`, scale));
    }
    $("#scale").value = page.scale;
    $("#rate").min = served.lowest_rate;
    $("#rate").max = served.highest_rate;

    select.addEventListener("change", () => choose(select.value));
    window.addEventListener("hashchange", () => {
        const name = decodeURIComponent(location.hash.slice(1));
        if (name !== page.gauge.name && page.served.gauges.some((gauge) => gauge.name === name)) {
            choose(name);
        }
    });
    $("#scale").addEventListener("change", () => {
        page.scale = Number($("#scale").value);
        page.frame.pending = null;
        sizePicture();
        watch();
    });
    $("#run").addEventListener("click", () => post(gaugePath("/run"),
        {running: !page.state.running}));
    $("#step").addEventListener("click", () => post(gaugePath("/step")));
    $("#rate").addEventListener("change", () => post(gaugePath("/run"), {rate: $("#rate").value}));
    setUpPicture();
    setInterval(showRates, 250);

    await joinStream();
    const wanted = decodeURIComponent(location.hash.slice(1));
    const first = served.gauges.some((gauge) => gauge.name === wanted) ? wanted
        : served.gauges[0].name;
    await choose(first);
}

start().catch((error) => showMessage(`the page cannot start: ${error.message}`));
