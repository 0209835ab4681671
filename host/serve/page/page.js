"use strict";
// The live page: one served gauge at a time, drawn by the host and redrawn as it changes, with a
// control for each host variable it reads, its named variables, the key events it sends, and
// clicks on the picture passed to the host's mouse handling at that gauge point.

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
    gauge: null,        // the description of the gauge shown
    state: null,        // its last state
    scale: 2,
    frameShown: -1,
    scaleShown: 0,
    pictureUrl: null,
    redraws: [],        // times of the redraws in the last second
    variableKey: "",    // the tokens the variable rows were built for
    namedKey: "",
    lastKeyEvent: 0,
    hostLost: false,    // whether the last request to the host failed
    choices: 0,         // gauges chosen so far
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

// A write the page makes; a refusal is shown, not thrown.
async function post(path, parameters) {
    try {
        const answer = await (await request("POST", path, parameters)).json();
        showMessage("");
        return answer;
    } catch (error) {
        showMessage(error.message);
        return null;
    }
}

function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

function formatNumber(value) {
    if (value === null) {
        return "not a number";
    }
    return Number.isInteger(value) ? String(value) : String(Number(value.toFixed(4)));
}

// Picture

// Fetches the gauge's picture if it has run a panel update since the one shown.
async function drawPicture() {
    const gauge = page.gauge;
    const parameters = {scale: page.scale};
    if (page.scaleShown === page.scale) {
        parameters.after = page.frameShown;
    }
    const response = await request("GET", gaugePath("/picture"), parameters);
    if (response.status === 204 || gauge !== page.gauge) {
        return;
    }
    const frame = Number(response.headers.get("X-Gauge-Frame"));
    const scale = parameters.scale;
    const url = URL.createObjectURL(await response.blob());
    const picture = $("#picture");
    picture.src = url;
    await picture.decode();
    if (page.pictureUrl) {
        URL.revokeObjectURL(page.pictureUrl);
    }
    page.pictureUrl = url;
    if (gauge !== page.gauge) {
        return;
    }
    page.frameShown = frame;
    page.scaleShown = scale;
    picture.dataset.gauge = gauge.name;
    picture.dataset.frame = frame;
    const now = performance.now();
    page.redraws.push(now);
    page.redraws = page.redraws.filter((at) => at > now - 1000);
}

function sizePicture() {
    const picture = $("#picture");
    picture.width = page.gauge.width * page.scale;
    picture.height = page.gauge.height * page.scale;
}

// Host variables

function variableRow(variable) {
    const row = document.createElement("tr");
    row.dataset.token = variable.token;
    const label = document.createElement("td");
    label.className = "role";
    label.title = variable.description || "not in the README's table for this gauge";
    const token = document.createElement("b");
    token.textContent = variable.token;
    label.append(token, " ", variable.role || "(no role given)");

    const value = variable.value ?? 0;
    const slider = document.createElement("input");
    slider.type = "range";
    slider.min = variable.lowest ?? Math.min(0, value);
    slider.max = variable.highest ?? Math.max(100, value);
    slider.step = "any";
    slider.value = value;
    slider.dataset.token = variable.token;
    slider.setAttribute("aria-label", `${variable.token} ${variable.role || ""}`);

    const number = document.createElement("input");
    number.type = "number";
    number.step = "any";
    number.value = formatNumber(value);
    number.dataset.token = variable.token;
    number.setAttribute("aria-label", `${variable.token} value`);

    slider.addEventListener("input", () => {
        number.value = formatNumber(Number(slider.value));
        writeVariable(variable.token, slider.value);
    });
    number.addEventListener("change", () => {
        slider.value = number.value;
        writeVariable(variable.token, number.value);
    });
    const sliderCell = document.createElement("td");
    sliderCell.append(slider);
    const numberCell = document.createElement("td");
    numberCell.append(number);
    row.append(label, sliderCell, numberCell);
    return row;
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
    const body = $("#variables tbody");
    const key = variables.map((variable) => variable.token).join(",");
    if (key !== page.variableKey) {
        body.replaceChildren(...variables.map(variableRow));
        page.variableKey = key;
        return;
    }
    for (const variable of variables) {
        if (writes.pending.has(variable.token) || writes.inFlight === variable.token) {
            continue;
        }
        const row = body.querySelector(`tr[data-token="${variable.token}"]`);
        const [slider, number] = row.querySelectorAll("input");
        if (variable.value !== null && !slider.matches(":active")) {
            slider.value = variable.value;
        }
        if (document.activeElement !== number) {
            number.value = formatNumber(variable.value);
        }
    }
}

// Named variables

function namedRow(named) {
    const row = document.createElement("tr");
    row.dataset.name = named.name;
    const label = document.createElement("td");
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
    const cell = document.createElement("td");
    cell.append(input);
    row.append(label, cell);
    return row;
}

function showNamed(named) {
    const body = $("#named tbody");
    const key = named.map((variable) => variable.name).join(",");
    $("#no-named").hidden = named.length > 0;
    if (key !== page.namedKey) {
        body.replaceChildren(...named.map(namedRow));
        page.namedKey = key;
        return;
    }
    for (const variable of named) {
        const input = body.querySelector(`input[data-name="${variable.name}"]`);
        if (document.activeElement !== input) {
            input.value = variable.value;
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

// State

function showState(state) {
    page.state = state;
    $("#run").textContent = state.running ? "Pause" : "Run";
    $("#step").disabled = state.running;
    if (document.activeElement !== $("#rate")) {
        $("#rate").value = state.rate;
    }
    $("#rates").textContent = `update ${state.frame} · ${state.measured_rate} updates a second · ` +
        `${page.redraws.length} redraws a second`;
    showVariables(state.variables);
    showNamed(state.named);
    showKeyEvents(state.key_events);
}

async function refresh() {
    const gauge = page.gauge;
    const state = await getJSON(gaugePath("/state"));
    if (gauge === page.gauge) {
        showState(state);
    }
}

// Runs `step` again and again, `period()` milliseconds apart at most; a failure is shown and
// tried again a second later.
async function keepDoing(step, period) {
    for (;;) {
        const started = performance.now();
        try {
            await step();
            if (page.hostLost) {
                page.hostLost = false;
                showMessage("");
            }
        } catch (error) {
            page.hostLost = true;
            showMessage(`the host does not answer: ${error.message}`);
            await sleep(1000);
            continue;
        }
        await sleep(Math.max(0, period() - (performance.now() - started)));
    }
}

// The picture is asked for twice per panel update, so that it is at most half an update behind;
// the state four times a second.
function pictureInterval() {
    const running = page.state && page.state.running;
    return running ? Math.min(250, 500 / page.state.rate) : 250;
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

// Choosing a gauge

async function choose(name) {
    // Of several choices made in quick succession, the last one made wins.
    const choice = ++page.choices;
    const gauge = await getJSON(`/api/gauges/${encodeURIComponent(name)}`);
    if (choice !== page.choices) {
        return;
    }
    page.gauge = gauge;
    page.frameShown = -1;
    page.scaleShown = 0;
    page.variableKey = "";
    page.namedKey = "";
    page.lastKeyEvent = -1;
    page.redraws = [];
    writes.pending.clear();
    $("#gauge-select").value = name;
    $("#gauge-name").textContent = name;
    document.title = `panelhost: ${name}`;
    history.replaceState(null, "", `#${encodeURIComponent(name)}`);
    sizePicture();
}

async function start() {
    const served = await getJSON("/api/gauges");
    page.scale = served.scale;
    const select = $("#gauge-select");
    for (const gauge of served.gauges) {
        select.add(new Option(gauge.name, gauge.name));
    }
    $("#picker").hidden = served.gauges.length < 2;
    for (let scale = 1; scale <= served.highest_scale; ++scale) {
        $("#scale").add(new Option(`${scale}x`, scale));
    }
    $("#scale").value = page.scale;
    $("#rate").min = served.lowest_rate;
    $("#rate").max = served.highest_rate;

    select.addEventListener("change", () => choose(select.value));
    window.addEventListener("hashchange", () => {
        const name = decodeURIComponent(location.hash.slice(1));
        if (name !== page.gauge.name && served.gauges.some((gauge) => gauge.name === name)) {
            choose(name);
        }
    });
    $("#scale").addEventListener("change", () => {
        page.scale = Number($("#scale").value);
        sizePicture();
    });
    $("#run").addEventListener("click", async () => {
        const state = await post(gaugePath("/run"), {running: !page.state.running});
        if (state) {
            showState(state);
        }
    });
    $("#step").addEventListener("click", () => post(gaugePath("/step")));
    $("#rate").addEventListener("change", () => post(gaugePath("/run"), {rate: $("#rate").value}));
    setUpPicture();

    const wanted = decodeURIComponent(location.hash.slice(1));
    const first = served.gauges.some((gauge) => gauge.name === wanted) ? wanted
        : served.gauges[0].name;
    await choose(first);
    keepDoing(refresh, () => 250);
    keepDoing(drawPicture, pictureInterval);
}

start().catch((error) => showMessage(`the page cannot start: ${error.message}`));
