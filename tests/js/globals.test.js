'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {dump, Page} = require('./harness');

test('every script is for the top frame only', () => {
    for (const [variant, scripts] of Object.entries(dump().variants)) {
        for (const script of scripts) {
            assert.equal(script.topFrameOnly, true, variant);
        }
    }
});

test('the page is marked and gets its labels and path constants', () => {
    const page = new Page();
    const w = page.window;
    assert.equal(w.isCorva, true);
    assert.equal(w.__CORVA_INTERNALS__.metadata.currentWindow.label, 'main');
    assert.equal(w.__CORVA_INTERNALS__.metadata.currentWebview.label, dump().webviewLabel);
    assert.equal(w.__CORVA_INTERNALS__.plugins.path.sep, '/');
    assert.equal(w.__CORVA_INTERNALS__.plugins.path.delimiter, ':');
    assert.equal(w.__CORVA_INTERNALS__.__CORVA_PATTERN__.pattern, 'brownfield');
});

test('bridge globals are read-only, hidden and fixed', () => {
    const page = new Page();
    const w = page.window;
    const i = w.__CORVA_INTERNALS__;
    const properties = [
        [w, 'ipc'],
        [w, 'isCorva'],
        [w, '__CORVA_INTERNALS__'],
        [w, '__CORVA_EVENT_PLUGIN_INTERNALS__'],
        [w, '__internal_unstable_listeners_function_id__'],
        [i.plugins, 'path'],
        ...['postMessage',
            'metadata',
            '__CORVA_PATTERN__',
            'ipc',
            'convertFileSrc',
            'transformCallback',
            'unregisterCallback',
            'runCallback',
            'callbacks',
            'invoke',
    ].map((name) => [i, name]),
    ];
    for (const [owner, name] of properties) {
        const d = Object.getOwnPropertyDescriptor(owner, name);
        assert.ok(d, name);
        assert.deepEqual([d.writable, d.enumerable, d.configurable], [false, false, false], name);
    }
});

test('assigning to bridge members has no effect', () => {
    const page = new Page();
    const invoke = page.internals.invoke;
    // Page code runs sloppy: the assignments fail silently.
    page.run('__CORVA_INTERNALS__.invoke = () => 1; window.isCorva = false; window.ipc = null;');
    assert.equal(page.internals.invoke, invoke);
    assert.equal(page.window.isCorva, true);
    page.run('window.ipc.postMessage = () => {};');
    assert.ok(Object.isFrozen(page.window.ipc));
    assert.ok(Object.isFrozen(page.internals.ipc));
    assert.throws(
        () => page.run('"use strict"; __CORVA_INTERNALS__.invoke = 1;'), page.window.TypeError);
});

test('the pattern object is deep-frozen', () => {
    const page = new Page();
    const pattern = page.internals.__CORVA_PATTERN__;
    assert.ok(Object.isFrozen(pattern));
    page.run('__CORVA_INTERNALS__.__CORVA_PATTERN__.pattern = "isolation";');
    assert.equal(pattern.pattern, 'brownfield');
});

test('window.ipc posts to the ipc script message handler', () => {
    const page = new Page();
    page.window.ipc.postMessage('hello');
    assert.deepEqual(page.posted, ['hello']);
});

test('an existing bridge object is kept, not replaced', () => {
    const page = new Page({
        before: (w) => {
            w.__CORVA_INTERNALS__ = {plugins: {mine: 1}, own: true};
        },
    });
    assert.equal(page.internals.own, true);
    assert.equal(page.internals.plugins.mine, 1);
    assert.equal(typeof page.internals.invoke, 'function');
});

test('Object.prototype is frozen only when asked for, and the bridge still works', () => {
    assert.equal(Object.isFrozen(new Page().run('Object.prototype')), false);
    const page = new Page({variant: 'freezePrototype'});
    assert.equal(Object.isFrozen(page.run('Object.prototype')), true);
    assert.equal(page.internals.metadata.currentWindow.label, 'main');
    page.internals.invoke('plugin:app|version');
    assert.equal(page.fetches.length, 1);
});

// Every function reachable from the bridge globals and the registered
// listeners, including non-enumerable members.
function bridgeFunctions(page) {
    const found = new Set();
    const seen = new Set();
    const walk = (value) => {
        if (value === null || (typeof value !== 'object' && typeof value !== 'function')) {
            return;
        }
        if (seen.has(value)) {
            return;
        }
        seen.add(value);
        if (typeof value === 'function') {
            found.add(value);
        }
        if (value instanceof page.window.Map) {
            for (const entry of value.values()) {
                walk(entry);
            }
        }
        for (const name of Reflect.ownKeys(value)) {
            if (typeof value === 'function' && ['caller', 'arguments'].includes(name)) {
                continue;
            }
            walk(Object.getOwnPropertyDescriptor(value, name).value);
        }
    };
    const w = page.window;
    walk(w.ipc);
    walk(w.__CORVA_INTERNALS__);
    walk(w.__CORVA_EVENT_PLUGIN_INTERNALS__);
    walk(w.__internal_unstable_listeners_function_id__);
    for (const table of [page.documentListeners, page.windowListeners]) {
        for (const entries of Object.values(table)) {
            entries.forEach((entry) => walk(entry.listener));
        }
    }
    return [...found];
}

test('no function source shows the invoke key', () => {
    const key = dump().invokeKey;
    // The longest stretch of the key that templating leaves unescaped, so the
    // search cannot miss it in its escaped form.
    const fragment = key.split(/['"\\]/).reduce((a, b) => (b.length > a.length ? b : a));
    assert.ok(fragment.length >= 8);
    const page = new Page({variant: 'zoomHotkeys'});
    page.internals.invoke('plugin:app|version');  // registers callbacks too
    const functions = bridgeFunctions(page);
    assert.ok(functions.length > 10);
    for (const fn of functions) {
        const source = String(fn);
        assert.ok(!source.includes(key), source);
        assert.ok(!source.includes(fragment), source);
    }
    // The fragment search does find the key where it really is.
    assert.ok(page.scripts.some((script) => script.source.includes(fragment)));
});
