'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {Page} = require('./harness');

test('convertFileSrc percent-encodes the whole path under the protocol', () => {
    const {convertFileSrc} = new Page().internals;
    const cases = [
        [['/home/a b/c.png'], 'asset://localhost/%2Fhome%2Fa%20b%2Fc.png'],
        [['plugin:window|title', 'ipc'], 'ipc://localhost/plugin%3Awindow%7Ctitle'],
        [['é?#', 'corva'], 'corva://localhost/%C3%A9%3F%23'],
    ];
    for (const [args, url] of cases) {
        assert.equal(convertFileSrc(...args), url);
    }
});

test('callbacks: ids from crypto, once removes itself, unregister removes', () => {
    const page = new Page();
    const i = page.internals;
    const seen = [];
    page.nextIds.push(4000000000, 5);
    const once = i.transformCallback((d) => seen.push(['once', d]), true);
    const kept = i.transformCallback((d) => seen.push(['kept', d]), false);
    assert.deepEqual([once, kept], [4000000000, 5]);

    i.runCallback(once, 1);
    i.runCallback(kept, 2);
    i.runCallback(kept, 3);
    assert.deepEqual(seen, [['once', 1], ['kept', 2], ['kept', 3]]);
    assert.deepEqual([...i.callbacks.keys()], [kept]);

    i.unregisterCallback(kept);
    assert.equal(i.callbacks.size, 0);
    // A callback without a function is still registered and runs quietly.
    const empty = i.transformCallback(undefined, true);
    i.runCallback(empty, 'x');
    assert.equal(i.callbacks.size, 0);
    assert.deepEqual(page.warnings, []);
});

test('an id that is taken is drawn again, so no callback is replaced', () => {
    const page = new Page();
    const seen = [];
    page.nextIds.push(9, 9, 9, 10);
    const first = page.internals.transformCallback(() => seen.push('first'));
    const second = page.internals.transformCallback(() => seen.push('second'));
    assert.deepEqual([first, second], [9, 10]);
    page.internals.runCallback(9);
    page.internals.runCallback(10);
    assert.deepEqual(seen, ['first', 'second']);
    // Once an id is free again it may be drawn again.
    page.internals.unregisterCallback(9);
    page.nextIds.push(9);
    assert.equal(page.internals.transformCallback(() => {}), 9);
});

test('calls in flight whose drawn ids meet each get their own answer', async () => {
    // Every way the second call's two draws can meet the first call's ids.
    const cases = [[1, 2, 1, 3, 2, 4], [1, 2, 2, 3, 1, 4], [1, 2, 1, 2, 3, 4]];
    for (const draws of cases) {
        const page = new Page();
        page.nextIds.push(...draws);
        const first = page.internals.invoke('a');
        const second = page.internals.invoke('b');
        const [a, b] = page.fetches.map((f) => f.headers);
        assert.equal(new Set([a['corva-callback'], a['corva-error'], b['corva-callback'],
                              b['corva-error']]).size, 4, `${draws}`);
        // Both are refused, the first call's answer first.
        page.internals.runCallback(Number(a['corva-error']), 'no a');
        page.internals.runCallback(Number(b['corva-error']), 'no b');
        await assert.rejects(first, (e) => e === 'no a', `${draws}`);
        await assert.rejects(second, (e) => e === 'no b', `${draws}`);
        assert.deepEqual(page.warnings, [], `${draws}`);
    }
});

test('runCallback for an unknown id only warns', () => {
    const page = new Page();
    page.internals.runCallback(123, 'late reply');
    assert.deepEqual(page.warnings, [
        [
            '[CORVA] Couldn\'t find callback id 123. This might happen when the app is reloaded while the native side is running an asynchronous operation.',
        ],
    ]);
});

test('invoke settles once: the other callback is removed', async () => {
    const page = new Page();
    page.nextIds.push(1, 2, 3, 4);
    const ok = page.internals.invoke('a');
    const failed = page.internals.invoke('b');
    page.internals.runCallback(1, 'yes');
    page.internals.runCallback(4, 'no');
    assert.equal(await ok, 'yes');
    await assert.rejects(failed, (e) => e === 'no');
    assert.equal(page.internals.callbacks.size, 0);
    // A second reply for a settled call finds nothing.
    page.internals.runCallback(2, 'late');
    assert.equal(page.warnings.length, 1);
});

test('only the brownfield pattern sends; others log their error', () => {
    const cases = [
        [
            'errorPattern',
            'Corva IPC found a Corva Pattern, but it was an error. Check for other log messages to find the cause.'
        ],
        ['unknownPattern', 'Corva IPC did not find a Corva Pattern that it understood.'],
    ];
    for (const [variant, message] of cases) {
        const page = new Page({variant});
        page.internals.invoke('plugin:window|title');
        assert.deepEqual(page.errors, [[message]], variant);
        assert.deepEqual([page.fetches.length, page.posted.length], [0, 0], variant);
    }
});

test('event delivery runs the named listeners in the given order', () => {
    const page = new Page();
    const i = page.internals;
    const seen = [];
    const a = i.transformCallback((e) => seen.push(['a', e.id, e.payload]));
    const b = i.transformCallback((e) => seen.push(['b', e.id, e.payload]));
    const deliver = page.window.__internal_unstable_listeners_function_id__;

    // Without a registry nothing runs and nothing throws.
    deliver({event: 'tick', payload: 0}, [1]);
    page.window.__internal_unstable_listeners_object_id__ = {
        tick: {1: {target: {}, handlerId: a}, 2: {target: {}, handlerId: b}},
    };
    deliver({event: 'tick', payload: 7}, [2, 3, 1]);
    deliver({event: 'other', payload: 8}, [1]);
    assert.deepEqual(seen, [['b', 2, 7], ['a', 1, 7]]);
    assert.deepEqual(page.warnings, []);
});

test('unregisterListener removes the handler; a missing listener id throws TypeError', () => {
    const page = new Page();
    const i = page.internals;
    const {unregisterListener} = page.window.__CORVA_EVENT_PLUGIN_INTERNALS__;
    const handler = i.transformCallback(() => {});
    const other = i.transformCallback(() => {});

    unregisterListener('tick', 1);  // no registry: nothing happens
    page.window.__internal_unstable_listeners_object_id__ = {
        tick: {1: {target: {}, handlerId: handler}},
    };
    unregisterListener('none', 1);  // event unknown: nothing happens
    assert.equal(i.callbacks.size, 2);
    unregisterListener('tick', 1);
    assert.deepEqual([...i.callbacks.keys()], [other]);
    assert.throws(() => unregisterListener('tick', 2), page.window.TypeError);
});
