'use strict';
// Runs the assembled page scripts in a fresh node:vm context that stands in
// for a page: the context's global is `window`, with small recording stubs of
// fetch, the script message handler, crypto, document and history.

const {execFileSync} = require('node:child_process');
const vm = require('node:vm');

let dumped;

// The scripts exactly as the native side assembles them (dump_scripts).
function dump() {
    if (dumped === undefined) {
        const exe = process.env.MORVIK_DUMP_SCRIPTS;
        if (!exe) {
            throw new Error(
                'MORVIK_DUMP_SCRIPTS must name the dump_scripts executable (ctest sets it); ' +
                    'e.g. MORVIK_DUMP_SCRIPTS=build/tests/dump_scripts node --test tests/js/',
            );
        }
        dumped = JSON.parse(execFileSync(exe, {encoding: 'utf8'}));
    }
    return dumped;
}

// A stand-in element: attributes, and dispatchEvent that reports whether the
// event was left unprevented.
function element(attributes = {}) {
    return {
        attributes: {...attributes},
        getAttribute(name) {
            return Object.prototype.hasOwnProperty.call(this.attributes, name) ?
                this.attributes[name] :
                null;
        },
        dispatched: [],
        preventNext: false,
        dispatchEvent(event) {
            this.dispatched.push(event);
            if (this.preventNext) {
                event.defaultPrevented = true;
            }
            return !event.defaultPrevented;
        },
    };
}

// A mouse or key event as the listeners see it, recording what they call.
function inputEvent(fields) {
    return {
        prevented: false,
        stopped: false,
        preventDefault() { this.prevented = true; },
        stopImmediatePropagation() { this.stopped = true; },
        ...fields,
    };
}

function listenerTable() {
    const table = {};
    return {
        table,
        addEventListener(
            type, listener,
            options) { (table[type] = table[type] || []).push({listener, options}); },
    };
}

// The headers of a request as fetch reads them: an iterable (a Headers object
// too) through its iterator, anything else as a record of its own properties.
function requestHeaders(init) {
    if (init === undefined || init === null) {
        return {};
    }
    const pairs = [];
    if (typeof init[Symbol.iterator] === 'function') {
        for (const pair of init) {
            pairs.push([...pair]);
        }
    } else {
        for (const name of Object.keys(init)) {
            pairs.push([name, init[name]]);
        }
    }
    return Object.fromEntries(new Headers(pairs).entries());
}

class Page {
    // variant: which assembly of the dump to inject; before(window) runs first,
    // as a page's own state would exist before injection.
    constructor({variant = 'plain', before} = {}) {
        this.fetches = [];
        this.posted = [];
        this.warnings = [];
        this.errors = [];
        this.history = {back: 0, forward: 0};
        this.nextIds = [];
        this.fetchHandler = () => new Promise(() => {});
        this.postWaiters = [];

        const page = this;
        const documentListeners = listenerTable();
        const windowListeners = listenerTable();
        this.documentListeners = documentListeners.table;
        this.windowListeners = windowListeners.table;
        this.pointTarget = element();

        let counter = 0;
        const sandbox = {
            console: {
                log() {},
                warn: (...args) => page.warnings.push(args),
                error: (...args) => page.errors.push(args),
            },
            setInterval,
            clearInterval,
            setTimeout,
            Headers,
            fetch(url, init) {
                const request = {
                    url,
                    method: init.method,
                    headers: requestHeaders(init.headers),
                    body: init.body,
                };
                page.fetches.push(request);
                return page.fetchHandler(request);
            },
            webkit: {
                messageHandlers: {
                    ipc: {
                        postMessage(text) {
                            page.posted.push(text);
                            for (const resolve of page.postWaiters.splice(0)) {
                                resolve(text);
                            }
                        },
                    },
                },
            },
            crypto: {
                getRandomValues(array) {
                    array[0] = page.nextIds.length > 0 ? page.nextIds.shift() : ++counter;
                    return array;
                },
            },
            document: {
                addEventListener: documentListeners.addEventListener,
                elementFromPoint: (x, y) => {
                    page.pointQuery = [x, y];
                    return page.pointTarget;
                },
            },
            addEventListener: windowListeners.addEventListener,
            history: {
                back: () => page.history.back++,
                forward: () => page.history.forward++,
            },
            MouseEvent: class MouseEvent{
                constructor(type, init) {
                    this.type = type;
                    this.init = init;
                    this.defaultPrevented = false;
                }
            },
            screenX: 100,
            screenY: 200,
        };
        this.context = vm.createContext(sandbox);
        this.window = this.run('globalThis.window = globalThis; window');
        if (before) {
            before(this.window);
        }
        this.scripts = dump().variants[variant];
        for (const script of this.scripts) {
            this.run(script.source);
        }
    }

    run(source) { return vm.runInContext(source, this.context); }

    get internals() { return this.window.__CORVA_INTERNALS__; }

    // Resolves with the next text posted to the script message handler.
    nextPost() { return new Promise((resolve) => this.postWaiters.push(resolve)); }

    mousedown(target, fields) {
        const event = inputEvent({target, button: 0, detail: 1, ...fields});
        for (const {listener} of this.documentListeners.mousedown || []) {
            listener(event);
        }
        return event;
    }

    windowEvent(type, fields) {
        const event = inputEvent(fields);
        for (const {listener} of this.windowListeners[type] || []) {
            listener(event);
        }
        return event;
    }
}

// A scheme-carrier response as the native side sends it.
function reply(body, headers) {
    return Promise.resolve(new Response(body, {status: 200, headers}));
}

module.exports = {
    dump,
    Page,
    element,
    reply
};
