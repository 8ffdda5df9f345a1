'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const {Page, element} = require('./harness');

const attr = (value) => ({'data-corva-drag-region': value});
const start = 'ipc://localhost/plugin%3Awindow%7Cstart_dragging';
const maximize = 'ipc://localhost/plugin%3Awindow%7Cinternal_toggle_maximize';

test('mousedown on a drag region', () => {
    const cases = [
        {name: 'empty attribute', target: element(attr('')), sends: start},
        {name: 'any other value', target: element(attr('true')), sends: start},
        {name: 'double click', target: element(attr('')), detail: 2, sends: maximize},
        {name: 'triple click', target: element(attr('')), detail: 3},
        {name: 'value "false"', target: element(attr('false'))},
        {name: 'no attribute (a child of a region)', target: element({class: 'child'})},
        {name: 'right button', target: element(attr('')), button: 2},
        {name: 'middle button', target: element(attr('')), button: 1},
        {name: 'target without attributes', target: {}},
    ];
    for (const c of cases) {
        const page = new Page();
        const fields = {
            ...(c.detail ? {detail: c.detail} : {}),
            ...(c.button ? {button: c.button} : {})
        };
        const event = page.mousedown(c.target, fields);
        if (c.sends) {
            assert.equal(page.fetches.length, 1, c.name);
            assert.equal(page.fetches[0].url, c.sends, c.name);
            assert.equal(page.fetches[0].body, '{}', c.name);
            assert.deepEqual([event.prevented, event.stopped], [true, true], c.name);
        } else {
            assert.equal(page.fetches.length, 0, c.name);
            assert.deepEqual([event.prevented, event.stopped], [false, false], c.name);
        }
    }
});

test('a double click sends start_dragging, then internal_toggle_maximize', () => {
    const page = new Page();
    const region = element(attr(''));
    for (const detail of [1, 2, 3]) {
        page.mousedown(region, {detail});
    }
    assert.deepEqual(page.fetches.map((f) => f.url), [start, maximize]);
});
