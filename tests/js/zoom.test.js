'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {Page} = require('./harness');

const levels = (page) => page.fetches.map((f) => {
    assert.equal(f.url, 'ipc://localhost/plugin%3Awebview%7Cset_webview_zoom');
    return JSON.parse(f.body).value;
});

const press = (page, key, times = 1, ctrlKey = true) => {
    for (let n = 0; n < times; n++) {
        page.windowEvent('keydown', {key, ctrlKey});
    }
};

test('the zoom script is injected only when enabled, last', () => {
    const plain = new Page();
    assert.equal(plain.windowListeners.keydown, undefined);
    const zoom = new Page({variant: 'zoomHotkeys'});
    assert.equal(zoom.scripts.length, plain.scripts.length + 1);
    assert.deepEqual(zoom.scripts.slice(0, -1), plain.scripts);
});

test('50 presses of + stop exactly at 10, each step on a tenth', () => {
    const page = new Page({variant: 'zoomHotkeys'});
    press(page, '+', 50);
    const seen = levels(page);
    assert.equal(seen.length, 50);
    assert.equal(seen[0], 1.2);
    assert.equal(seen[1], 1.4);
    assert.equal(seen.at(-1), 10);
    for (const level of seen) {
        assert.equal(level, Math.round(level * 10) / 10);
        assert.ok(level <= 10);
    }
});

test('5 presses of - from 1 stop at 0.2, not 0', () => {
    const page = new Page({variant: 'zoomHotkeys'});
    press(page, '-', 5);
    assert.deepEqual(levels(page), [0.8, 0.6, 0.4, 0.2, 0.2]);
});

test('keys: = raises, 0 resets, others and keys without Ctrl do nothing', () => {
    const page = new Page({variant: 'zoomHotkeys'});
    press(page, '=', 3);
    press(page, 'a');
    press(page, '+', 1, false);
    press(page, '0');
    press(page, '-');
    assert.deepEqual(levels(page), [1.2, 1.4, 1.6, 1, 0.8]);
});

test('Ctrl with the wheel zooms and keeps the page from scrolling', () => {
    const page = new Page({variant: 'zoomHotkeys'});
    assert.equal(page.windowListeners.mousewheel[0].options.passive, false);
    const up = page.windowEvent('mousewheel', {ctrlKey: true, deltaY: -120});
    const down = page.windowEvent('mousewheel', {ctrlKey: true, deltaY: 120});
    page.windowEvent('mousewheel', {ctrlKey: true, deltaY: 0});
    const plain = page.windowEvent('mousewheel', {ctrlKey: false, deltaY: -120});
    assert.deepEqual(levels(page), [1.2, 1, 0.8]);
    assert.deepEqual([up.prevented, down.prevented, plain.prevented], [true, true, false]);
});
