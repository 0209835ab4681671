"use strict";
// The live page's stream to the server, shared by every page of the server open in the browser
// (a shared worker): one connection carries the frames and states of all the gauges the pages
// watch, because a browser opens only a few connections to one server and a stream holds its
// connection for as long as it is open. Where the browser has no shared workers, each page runs
// this as a worker of its own.
//
// A page sends {hello: LOCK} first, where LOCK names a Web Lock the page holds while it lives,
// then {watch: {gauge, scale}} or {watch: null}, and {bye: true} as it goes. It receives the
// server's messages that concern it (page_stream.h): {kind: "gauges", ...}, {kind: "state",
// gauge, state}, {kind: "frame", gauge, scale, frame, generation, unchanged, png}; and
// {kind: "lost", error} while the server does not answer, {kind: "found"} when it does again.

const pages = new Map(); // port → what it watches, {gauge, scale} or null
const latest = {gauges: null, states: new Map(), frames: new Map()}; // for pages that join
let streamed = null;     // the watch list of the open stream
let controller = null;
let restartPending = false;

const frameKey = (gauge, scale) => `${gauge}:${scale}`;

function watchList() {
    const items = new Set();
    for (const watch of pages.values()) {
        if (watch) {
            items.add(frameKey(watch.gauge, watch.scale));
        }
    }
    return [...items].sort().join(",");
}

// Opens a stream for what the pages watch now, once the messages at hand are handled.
function restartSoon() {
    if (restartPending) {
        return;
    }
    restartPending = true;
    setTimeout(() => {
        restartPending = false;
        const wanted = watchList();
        if (wanted === streamed) {
            return;
        }
        streamed = wanted;
        const kept = new Set(wanted.split(","));
        for (const key of latest.frames.keys()) {
            if (!kept.has(key)) {
                latest.frames.delete(key);
            }
        }
        controller?.abort();
        controller = new AbortController();
        stream(controller.signal, wanted);
    }, 0);
}

function watching(watch, gauge, scale) {
    return watch && watch.gauge === gauge && (scale === undefined || watch.scale === scale);
}

function deliver(header, payload) {
    switch (header.kind) {
    case "gauges":
        latest.gauges = header;
        for (const port of pages.keys()) {
            port.postMessage(header);
        }
        break;
    case "state":
        latest.states.set(header.gauge, header);
        for (const [port, watch] of pages) {
            if (watching(watch, header.gauge)) {
                port.postMessage(header);
            }
        }
        break;
    case "frame": {
        const key = frameKey(header.gauge, header.scale);
        const message = {...header, png: header.unchanged ? null : payload};
        const before = latest.frames.get(key);
        // Kept whole, so that a page joining later gets the picture itself.
        latest.frames.set(key, header.unchanged && before ? {...before, ...header,
            unchanged: false, png: before.png} : message);
        for (const [port, watch] of pages) {
            if (watching(watch, header.gauge, header.scale)) {
                port.postMessage(message);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Reads messages (a length and a JSON header, a length and a payload) out of the bytes as they
// come.
class MessageReader {
    constructor() {
        this.buffer = new Uint8Array(1 << 16);
        this.start = 0;
        this.end = 0;
        this.decoder = new TextDecoder();
    }

    append(bytes) {
        const held = this.end - this.start;
        if (this.end + bytes.length > this.buffer.length) {
            if (held + bytes.length > this.buffer.length) {
                const grown = new Uint8Array(2 * (held + bytes.length));
                grown.set(this.buffer.subarray(this.start, this.end));
                this.buffer = grown;
            } else {
                this.buffer.copyWithin(0, this.start, this.end);
            }
            this.start = 0;
            this.end = held;
        }
        this.buffer.set(bytes, this.end);
        this.end += bytes.length;
    }

    length(at) {
        const view = new DataView(this.buffer.buffer, at, 4);
        return view.getUint32(0);
    }

    // The next whole message, or null until more bytes come.
    next() {
        const available = this.end - this.start;
        if (available < 4) {
            return null;
        }
        const headerLength = this.length(this.start);
        if (available < 8 + headerLength) {
            return null;
        }
        const payloadLength = this.length(this.start + 4 + headerLength);
        if (available < 8 + headerLength + payloadLength) {
            return null;
        }
        const headerStart = this.start + 4;
        const payloadStart = headerStart + headerLength + 4;
        const header = JSON.parse(this.decoder.decode(
            this.buffer.subarray(headerStart, headerStart + headerLength)));
        const payload = this.buffer.slice(payloadStart, payloadStart + payloadLength).buffer;
        this.start = payloadStart + payloadLength;
        return {header, payload};
    }
}

function broadcast(message) {
    for (const port of pages.keys()) {
        port.postMessage(message);
    }
}

async function stream(signal, watch) {
    let lost = false;
    while (!signal.aborted) {
        try {
            const response = await fetch(`/api/stream?watch=${encodeURIComponent(watch)}`,
                {signal, cache: "no-store"});
            if (!response.ok) {
                let text = `${response.status} ${response.statusText}`;
                try {
                    text = (await response.json()).error;
                } catch {
                    // not JSON: the status says it
                }
                throw new Error(text);
            }
            if (lost) {
                lost = false;
                broadcast({kind: "found"});
            }
            const reader = response.body.getReader();
            const messages = new MessageReader();
            for (;;) {
                const {value, done} = await reader.read();
                if (done) {
                    throw new Error("the server ended the stream");
                }
                messages.append(value);
                for (let message = messages.next(); message; message = messages.next()) {
                    deliver(message.header, message.payload);
                }
            }
        } catch (error) {
            if (signal.aborted) {
                return;
            }
            lost = true;
            broadcast({kind: "lost", error: error.message});
            await new Promise((resolve) => setTimeout(resolve, 1000));
        }
    }
}

function forget(port) {
    pages.delete(port);
    restartSoon();
}

function join(port) {
    pages.set(port, null);
    port.onmessage = (event) => {
        const message = event.data;
        if (message.hello && self.navigator.locks) {
            // Granted once the page has gone, however it went.
            self.navigator.locks.request(message.hello, () => forget(port));
        }
        if ("watch" in message) {
            pages.set(port, message.watch);
            const watch = message.watch;
            if (latest.gauges) {
                port.postMessage(latest.gauges);
            }
            if (watch) {
                const state = latest.states.get(watch.gauge);
                const frame = latest.frames.get(frameKey(watch.gauge, watch.scale));
                if (state) {
                    port.postMessage(state);
                }
                if (frame) {
                    port.postMessage(frame);
                }
            }
            restartSoon();
        }
        if (message.bye) {
            forget(port);
        }
    };
    restartSoon();
}

if ("onconnect" in self) {
    self.onconnect = (event) => join(event.ports[0]);
} else {
    join(self);
}
