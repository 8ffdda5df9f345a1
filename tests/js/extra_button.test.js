'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {dump, Page} = require('./harness');

const run = (name, prevent = false) => {
    const page = new Page();
    page.pointTarget.preventNext = prevent;
    page.run(dump().extraButtons[name]);
    return page;
};

test('a back-button press becomes a mousedown at the pointer', () => {
    const page = run('backPress');
    assert.deepEqual(page.pointQuery, [10.5, 20]);
    const [event] = page.pointTarget.dispatched;
    assert.equal(event.type, 'mousedown');
    const {view, ...init} = event.init;
    assert.equal(view, page.window);
    assert.deepEqual(init, {
        button: 3,
        buttons: 9,
        detail: 1,
        x: 10.5,
        y: 20,
        clientX: 10.5,
        clientY: 20,
        layerX: 10.5,
        layerY: 20,
        pageX: 10.5,
        pageY: 20,
        screenX: 103,
        screenY: 196,
        ctrlKey: true,
        metaKey: false,
        shiftKey: true,
        altKey: false,
        bubbles: true,
        cancelable: true,
        composed: true,
    });
    assert.deepEqual(page.history, {back: 0, forward: 0});
});

test('releases move through the history unless the page prevents them', () => {
    const cases = [
        ['backRelease', false, {back: 1, forward: 0}],
        ['forwardRelease', false, {back: 0, forward: 1}],
        ['backRelease', true, {back: 0, forward: 0}],
        ['forwardRelease', true, {back: 0, forward: 0}],
    ];
    for (const [name, prevent, history] of cases) {
        const page = run(name, prevent);
        const [event] = page.pointTarget.dispatched;
        assert.equal(event.type, 'mouseup', name);
        assert.deepEqual(page.history, history, `${name} prevented=${prevent}`);
    }
    const release = run('backRelease').pointTarget.dispatched[0].init;
    assert.deepEqual(
        [release.button, release.buttons, release.metaKey, release.altKey, release.ctrlKey],
        [3, 1, true, true, false],
    );
    const forward = run('forwardRelease').pointTarget.dispatched[0].init;
    assert.deepEqual([forward.button, forward.detail], [4, 2]);
});

test('numbers that are not finite are sent as 0', () => {
    const page = run('unsafeNumbers');
    const {init} = page.pointTarget.dispatched[0];
    assert.deepEqual(
        [init.x, init.y, init.clientX, init.screenX, init.screenY],
        [0, 0, 0, 100, 200],
    );
});

test('nothing is dispatched when no element is at the pointer', () => {
    const page = new Page();
    page.pointTarget = null;
    page.run(dump().extraButtons.backRelease);
    assert.deepEqual(page.history, {back: 0, forward: 0});
});
