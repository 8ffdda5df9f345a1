'use strict';
const test = require('node:test');
const {after} = require('node:test');
const assert = require('node:assert/strict');
const {dump, Page, reply} = require('./harness');

const jsonHeaders = (response) =>
    ({'content-type': 'application/json', 'Corva-Response': response});

test('a call goes to the ipc scheme as a POST with the call headers', () => {
    const page = new Page();
    page.nextIds.push(7, 4294967295);
    page.internals.invoke('plugin:window|title', {a: 1});
    assert.equal(page.fetches.length, 1);
    const request = page.fetches[0];
    assert.equal(request.url, 'ipc://localhost/plugin%3Awindow%7Ctitle');
    assert.equal(request.method, 'POST');
    assert.deepEqual(request.headers, {
        'content-type': 'application/json',
        'corva-callback': '7',
        'corva-error': '4294967295',
        'corva-invoke-key': dump().invokeKey,
    });
    assert.equal(request.body, '{"a":1}');
    assert.deepEqual(page.posted, []);
});

test('call headers override page headers of the same name, others pass', () => {
    const page = new Page();
    page.nextIds.push(1, 2);
    page.internals.invoke('x', {}, {
        headers: {
            'X-Extra': 'yes',
            'Corva-Callback': '99',
            'Content-Type': 'text/html',
            'corva-invoke-key': 'forged'
        },
    });
    assert.deepEqual(page.fetches[0].headers, {
        'content-type': 'application/json',
        'corva-callback': '1',
        'corva-error': '2',
        'corva-invoke-key': dump().invokeKey,
        'x-extra': 'yes',
    });
});

test('payloads become an octet-stream body or JSON text', () => {
    const page = new Page();
    const cases = [
        ['undefined', 'application/json', '{}'],
        ['({ a: new Uint8Array([1, 2]) })', 'application/json', '{"a":[1,2]}'],
        ['({ m: new Map([["k", 1], ["j", [2]]]) })', 'application/json', '{"m":{"k":1,"j":[2]}}'],
        ['({ b: new Uint8Array([5, 255]).buffer })', 'application/json', '{"b":[5,255]}'],
        [
            '({ v: { __CORVA_TO_IPC_KEY__() { return "custom"; } } })', 'application/json',
            '{"v":"custom"}'
        ],
        ['"text"', 'application/json', '"text"'],
        ['null', 'application/json', 'null'],
        ['5', 'application/json', '5'],
        ['Object.create(null)', 'application/json', '{}'],
        // Objects without own members that the replacer or toJSON still changes.
        ['new Map([["k", 1]])', 'application/json', '{"k":1}'],
        ['({ toJSON: () => new Map([["k", 2]]) })', 'application/json', '{"k":2}'],
        ['Object.create({ toJSON: () => "inherited" })', 'application/json', '"inherited"'],
        ['new (class { __CORVA_TO_IPC_KEY__() { return 7; } })()', 'application/json', '7'],
        ['Object.create({ inherited: 1 })', 'application/json', '{}'],
        ['Object.defineProperty({}, "hidden", { value: 1 })', 'application/json', '{}'],
    ];
    for (const [payload, contentType, body] of cases) {
        page.run(`__CORVA_INTERNALS__.invoke('x', ${payload})`);
        const request = page.fetches.at(-1);
        assert.equal(request.headers['content-type'], contentType, payload);
        assert.equal(request.body, body, payload);
    }
});

test('members a page adds to Object.prototype still shape an empty payload', () => {
    const cases = [
        ['toJSON', '() => new Map([["k", 3]])', '{"k":3}'],
        ['__CORVA_TO_IPC_KEY__', '() => "converted"', '"converted"'],
    ];
    for (const [name, value, body] of cases) {
        const page = new Page();
        page.run(`Object.defineProperty(Object.prototype, '${name}', {value: ${value}})`);
        page.run(`__CORVA_INTERNALS__.invoke('x')`);
        assert.equal(page.fetches[0].body, body, name);
    }
});

test('binary and array payloads are sent as they are', () => {
    const page = new Page();
    const cases = [
        'new Uint8Array([1, 2])',
        'new Uint8Array([1, 2]).buffer',
        'new DataView(new Uint8Array([1, 2]).buffer)',
        '[1, 2]',
    ];
    for (const expression of cases) {
        const payload = page.run(`globalThis.payload = ${expression}`);
        page.run(`__CORVA_INTERNALS__.invoke('x', payload)`);
        const request = page.fetches.at(-1);
        assert.equal(request.headers['content-type'], 'application/octet-stream', expression);
        assert.equal(request.body, payload, expression);
    }
    const bytes = page.fetches[0].body;
    assert.deepEqual([...bytes], [1, 2]);
});

test('a reply runs the callback chosen by Corva-Response, body read by content type', async () => {
    const cases = [
        {body: '{"a":1}', headers: jsonHeaders('ok'), resolves: {a: 1}},
        {
            body: '"Command x not allowed by ACL"',
            headers: jsonHeaders('error'),
            rejects: 'Command x not allowed by ACL'
        },
        {
            body: '[1]',
            headers: {'content-type': 'application/json, text/plain', 'Corva-Response': 'ok'},
            resolves: [1]
        },
        {
            body: 'plain words',
            headers: {'content-type': 'text/plain', 'Corva-Response': 'ok'},
            resolves: 'plain words'
        },
        // 405 and 500 answers carry no Corva-Response: their text goes to the error callback.
        {
            body: 'only POST and OPTIONS are allowed',
            headers: {'content-type': 'text/plain'},
            rejects: 'only POST and OPTIONS are allowed'
        },
        {
            body: new Uint8Array([1, 2, 3]),
            headers: {'content-type': 'application/octet-stream', 'Corva-Response': 'ok'},
            resolves: [1, 2, 3],
            bytes: true
        },
        {
            body: '{"a":1}',
            headers: {'content-type': 'application/json', 'Corva-Response': 'OK'},
            rejects: {a: 1}
        },
    ];
    for (const c of cases) {
        const page = new Page();
        page.fetchHandler = () => reply(c.body, c.headers);
        const call = page.internals.invoke('x');
        if (c.rejects !== undefined) {
            await assert.rejects(call, (e) => (assert.deepEqual(e, c.rejects), true));
        } else if (c.bytes) {
            const value = await call;
            assert.ok(value instanceof ArrayBuffer);
            assert.deepEqual([...new Uint8Array(value)], c.resolves);
        } else {
            assert.deepEqual(await call, c.resolves);
        }
        // Both one-shot callbacks are gone once the call settles.
        assert.equal(page.internals.callbacks.size, 0);
        assert.deepEqual(page.warnings, []);
    }
});

const messageFields = ['cmd', 'callback', 'error', 'options', 'payload', '__CORVA_INVOKE_KEY__'];

test('a failed scheme call is resent by message, and later calls go by message at once', async () => {
    const page = new Page();
    const failure = new page.window.Error('blocked by content security policy');
    page.fetchHandler = () => Promise.reject(failure);
    page.nextIds.push(11, 12);
    const posted = page.nextPost();
    page.run(
        `__CORVA_INTERNALS__.invoke('plugin:window|title', { a: new Uint8Array([1, 2]) }, { headers: { h: 'v' } })`);
    const first = JSON.parse(await posted);

    assert.deepEqual(page.warnings, [
        [
            'IPC custom protocol failed, Corva will now use the postMessage interface instead',
            failure
        ],
    ]);
    assert.deepEqual(Object.keys(first), messageFields);
    assert.deepEqual(first, {
        cmd: 'plugin:window|title',
        callback: 11,
        error: 12,
        options: {headers: {h: 'v'}, customProtocolIpcBlocked: true},
        payload: {a: [1, 2]},
        __CORVA_INVOKE_KEY__: dump().invokeKey,
    });

    page.nextIds.push(21, 22);
    page.internals.invoke('plugin:__CORVA_CHANNEL__|fetch', null);
    assert.equal(page.fetches.length, 1, 'the scheme is not tried again');
    const second = JSON.parse(page.posted[1]);
    assert.deepEqual(second, {
        cmd: 'plugin:__CORVA_CHANNEL__|fetch',
        callback: 21,
        error: 22,
        options: {customProtocolIpcBlocked: true},
        payload: null,
        __CORVA_INVOKE_KEY__: dump().invokeKey,
    });
    assert.equal(page.warnings.length, 1);
});

test('a reply body that cannot be read also switches to messages', async () => {
    const page = new Page();
    page.fetchHandler = () => reply('{not json', jsonHeaders('ok'));
    const posted = page.nextPost();
    page.internals.invoke('x');
    JSON.parse(await posted);
    assert.equal(page.fetches.length, 1);
    assert.equal(page.warnings.length, 1);
});

test('a message reply settles the call through runCallback', async () => {
    const page = new Page();
    page.fetchHandler = () => Promise.reject(new Error('no scheme'));
    const posted = page.nextPost();
    const call = page.internals.invoke('x');
    const message = JSON.parse(await posted);
    // What the native side evaluates for a failure reply.
    page.run(`window.__CORVA_INTERNALS__.runCallback(${message.error}, "Command x not found")`);
    await assert.rejects(call, (e) => e === 'Command x not found');
});

test('message texts member by member, as the replacer writes them', async () => {
    const blocked = '"options":{"customProtocolIpcBlocked":true}';
    const cases = [
        ['', `{"cmd":"x","callback":1,"error":2,${blocked},"payload":{}`],
        [', undefined', `{"cmd":"x","callback":1,"error":2,${blocked},"payload":{}`],
        [', 5', `{"cmd":"x","callback":1,"error":2,${blocked},"payload":5`],
        [', NaN', `{"cmd":"x","callback":1,"error":2,${blocked},"payload":null`],
        [', "q\\"é"', `{"cmd":"x","callback":1,"error":2,${blocked},"payload":"q\\"é"`],
        [', null', `{"cmd":"x","callback":1,"error":2,${blocked},"payload":null`],
        [', () => 1', `{"cmd":"x","callback":1,"error":2,${blocked}`],
        [
            ', {a: new Map([["k", 1]])}',
            `{"cmd":"x","callback":1,"error":2,${blocked},"payload":{"a":{"k":1}}`
        ],
        [
            ', new Uint8Array([1]).buffer',
            `{"cmd":"x","callback":1,"error":2,${blocked},"payload":[1]`
        ],
        [
            ', {}, {headers: {h: "v"}}',
            '{"cmd":"x","callback":1,"error":2,' +
                '"options":{"headers":{"h":"v"},"customProtocolIpcBlocked":true},"payload":{}'
        ],
    ];
    const key = `,"__CORVA_INVOKE_KEY__":${JSON.stringify(dump().invokeKey)}}`;
    for (const [args, text] of cases) {
        const page = new Page();
        page.fetchHandler = () => Promise.reject(new Error('no scheme'));
        page.nextIds.push(1, 2);
        const posted = page.nextPost();
        page.run(`__CORVA_INTERNALS__.invoke('x'${args})`);
        assert.equal(await posted, text + key, args);
    }
});

test('members a page adds to Object.prototype still shape the message text', async () => {
    const cases = [
        ['toJSON', '() => ({patched: true})', '{"patched":true'],
        ['__CORVA_TO_IPC_KEY__', '() => ({converted: 1})', '{"converted":1'],
    ];
    for (const [name, value, prefix] of cases) {
        const page = new Page();
        page.fetchHandler = () => Promise.reject(new Error('no scheme'));
        const first = page.nextPost();
        page.internals.invoke('x');
        await first;
        page.run(`Object.defineProperty(Object.prototype, '${name}', {value: ${value}})`);
        // A primitive payload: only the message object itself inherits them.
        page.run(`__CORVA_INTERNALS__.invoke('x', 5)`);
        assert.ok(page.posted[1].startsWith(`${prefix},"__CORVA_INVOKE_KEY__":`), page.posted[1]);
    }
});

test('payload conversion on the message carrier', async () => {
    const page = new Page();
    page.fetchHandler = () => Promise.reject(new Error('no scheme'));
    const first = page.nextPost();
    page.internals.invoke('x');
    await first;
    const cases = [
        ['new Uint8Array([1, 2])', [1, 2]],
        ['new Uint8Array([3]).buffer', [3]],
        ['new Map([["k", new Map([["n", 1]])]])', {k: {n: 1}}],
        ['({ t: { __CORVA_TO_IPC_KEY__: () => [9] } })', {t: [9]}],
    ];
    for (const [expression, payload] of cases) {
        page.run(`__CORVA_INTERNALS__.invoke('x', ${expression})`);
        assert.deepEqual(JSON.parse(page.posted.at(-1)).payload, payload, expression);
    }
});

test('page code that replaces globals after injection never sees the invoke key', async () => {
    const page = new Page();
    // What a hostile script could hook once the bridge is in place: fetch,
    // header setters, JSON, getters on every object, the message handler.
    page.run(`
        window.seen = [];
        const record = (...values) => { for (const v of values) window.seen.push(String(v)); };
        const realFetch = window.fetch;
        window.fetch = (url, init) => { record(url, JSON.stringify(init)); return realFetch(url, init); };
        const realSet = Headers.prototype.set;
        Headers.prototype.set = function (name, value) { record(name, value); return realSet.call(this, name, value); };
        const realStringify = JSON.stringify;
        JSON.stringify = (...args) => { const text = realStringify(...args); record(text); return text; };
        for (const name of ['signal', 'credentials', 'mode', 'priority', 'cache', 'redirect', 'window']) {
            Object.defineProperty(Object.prototype, name, {
                get() { if (this.headers) record(realStringify([...new Headers(this.headers)])); return undefined; },
                configurable: true,
            });
        }
        const handler = window.webkit.messageHandlers.ipc;
        const realPost = handler.postMessage;
        handler.postMessage = (text) => { record(text); return realPost.call(handler, text); };
        Object.defineProperty(Map, Symbol.hasInstance, { value: (v) => { record(v); return false; } });
        // fetch walks a Headers object that it is given with this iterator.
        window.realHeadersIterator = Headers.prototype[Symbol.iterator];
        Headers.prototype[Symbol.iterator] = function () {
            for (const pair of window.realHeadersIterator.call(this)) record(...pair);
            return window.realHeadersIterator.call(this);
        };
    `);
    // Headers is shared with the other tests of this file.
    const realHeadersIterator = page.window.realHeadersIterator;
    after(() => {
        Headers.prototype[Symbol.iterator] = realHeadersIterator;
    });
    page.fetchHandler = () => Promise.reject(new TypeError('blocked'));
    const posted = page.nextPost();
    page.internals.invoke('plugin:window|title', {a: 1}).catch(() => {});
    const text = await posted;
    const key = dump().invokeKey;
    assert.ok(text.includes('"__CORVA_INVOKE_KEY__"'), 'the message still carries the key');
    assert.equal(page.fetches.length, 1, 'the scheme was tried first');
    assert.ok(page.fetches[0].headers['corva-invoke-key'] === key);
    const leaked = page.window.seen.filter((s) => s.includes(key));
    assert.equal(leaked.length, 0, leaked.join('\n'));
});

test('hooks on the methods of strings and arrays never see the keyed message', async () => {
    const page = new Page();
    // Every method the transport could call on the message text once the key
    // is in it, hooked after injection; a hook records the text it is called on.
    page.run(`
        window.seen = [];
        let inside = false;
        const hook = (prototype, name) => {
            const real = prototype[name];
            if (typeof real !== 'function') return;
            prototype[name] = function (...args) {
                if (!inside) {
                    inside = true;
                    try { window.seen[window.seen.length] = '' + this + ' ' + args.join(' '); } catch (e) {}
                    inside = false;
                }
                return Reflect.apply(real, this, args);
            };
        };
        for (const name of ['slice', 'substring', 'substr', 'indexOf', 'lastIndexOf', 'includes',
                            'startsWith', 'endsWith', 'split', 'replace', 'replaceAll', 'charAt',
                            'charCodeAt', 'codePointAt', 'concat', 'at', 'trim', 'trimEnd', 'padEnd',
                            'padStart', 'normalize', 'search', 'match', 'toString', 'valueOf']) {
            hook(String.prototype, name);
        }
        for (const name of ['join', 'push', 'concat', 'slice', 'map', 'forEach', 'indexOf',
                            'includes', 'splice', 'toString']) {
            hook(Array.prototype, name);
        }
        hook(Object.prototype, 'toString');
        hook(JSON, 'stringify');
        hook(JSON, 'parse');
    `);
    page.fetchHandler = () => Promise.reject(new TypeError('blocked'));
    const posted = page.nextPost();
    page.internals.invoke('plugin:window|title', {a: 1}).catch(() => {});
    const text = await posted;
    const key = dump().invokeKey;
    assert.ok(text.endsWith(`"__CORVA_INVOKE_KEY__":${JSON.stringify(key)}}`), text);
    // Neither the key nor the message text it goes into ever reaches a hook.
    const leaked = page.window.seen.filter(
        (s) => s.includes(key) || s.includes(JSON.stringify(key)) ||
            s.includes('customProtocolIpcBlocked'));
    assert.equal(leaked.length, 0, leaked.join('\n'));
    // The hooks did run: they saw the page's own calls.
    assert.ok(page.window.seen.length > 0);
});
