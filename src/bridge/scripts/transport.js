// Sends one call to the native side: over the ipc scheme first, and by script
// message until the page reloads once the scheme has failed. The key
// and the other templated values are block-scoped constants, not function
// locals, so the source text of no function shows them.
{
    const invokeKey = __CORVA_TEMPLATE_INVOKE_KEY__;
    const osName = __CORVA_TEMPLATE_OS_NAME__;
    const fetchChannelDataCommand = __CORVA_TEMPLATE_FETCH_CHANNEL_DATA_COMMAND__;
    let customProtocolIpcFailed = false;

    // The page's own scripts run after this one and may replace any global or
    // prototype method. Everything that handles the key, or the message text it
    // goes into, is taken now, so that none of their code is ever handed either:
    // a script that read the key could make the web view hand over request
    // bodies it cannot read safely. Template literals and comparisons of
    // primitives call no method the page can reach.
    //
    // The call headers go to fetch as a record on an object without a
    // prototype: fetch reads a record by its own properties, whereas it walks
    // a Headers object, and every pair in it, with iterators that the page can
    // replace.
    const apply = Reflect.apply;
    const nativeFetch = window.fetch;
    const NativeHeaders = window.Headers;
    const forEachHeader = NativeHeaders.prototype.forEach;
    const stringify = JSON.stringify;
    const createObject = Object.create;
    const getPrototypeOf = Object.getPrototypeOf;
    const ownKeys = Object.keys;
    const objectPrototype = Object.prototype;
    const sliceString = String.prototype.slice;

    const toIpcValue = (_key, value) => {
        if (value instanceof Map) {
            return Object.fromEntries(value.entries());
        }
        if (value instanceof Uint8Array) {
            return Array.from(value);
        }
        if (value instanceof ArrayBuffer) {
            return Array.from(new Uint8Array(value));
        }
        if (value !== null && typeof value === 'object' && '$TO_IPC_METHOD$' in value) {
            return value['$TO_IPC_METHOD$']();
        }
        return value;
    };

    // With a replacer JSON.stringify leaves its fast path, and this one only
    // ever changes objects: a value with nothing in it that the replacer or a
    // toJSON method could change is written without it, to the same text.
    // (toJSON is looked up on objects and BigInts only.)
    const needsReplacer = (value) => {
        if (typeof value === 'bigint') {
            return true;
        }
        if (value === null || typeof value !== 'object') {
            return false;
        }
        const prototype = getPrototypeOf(value);
        return !(
            (prototype === objectPrototype || prototype === null) && !('toJSON' in value) &&
            !('$TO_IPC_METHOD$' in value) && ownKeys(value).length === 0);
    };
    const jsonText = (value) => needsReplacer(value) ? apply(stringify, null, [value, toIpcValue]) :
                                                       apply(stringify, null, [value]);

    // The JSON text of { cmd, callback, error, options, payload } as the
    // replacer would write it. The message and its options object are plain
    // objects of ours, so when the page's values need no replacer and
    // Object.prototype has neither toJSON nor $TO_IPC_METHOD$ the text
    // is put together member by member.
    const messageText = (cmd, callback, error, options, payload) => {
        if (options === undefined && typeof cmd === 'string' && typeof callback === 'number' &&
            typeof error === 'number' && payload !== undefined && typeof payload !== 'symbol' &&
            typeof payload !== 'function' && !needsReplacer(payload) &&
            !('toJSON' in objectPrototype) && !('$TO_IPC_METHOD$' in objectPrototype)) {
            return `{"cmd":${apply(stringify, null, [cmd])},"callback":${
                apply(stringify, null, [callback])},"error":${
                apply(stringify, null, [error])},"options":{"customProtocolIpcBlocked":${
                customProtocolIpcFailed}},"payload":${apply(stringify, null, [payload])}}`;
        }
        return apply(stringify, null, [
            {
                cmd,
                callback,
                error,
                options: {...options, customProtocolIpcBlocked: customProtocolIpcFailed},
                payload,
            },
            toIpcValue,
        ]);
    };

    // Binary values travel as they are; everything else as JSON text.
    const processIpcMessage = (value) => {
        if (value instanceof ArrayBuffer || ArrayBuffer.isView(value) || Array.isArray(value)) {
            return {contentType: 'application/octet-stream', data: value};
        }
        return {contentType: 'application/json', data: jsonText(value)};
    };

    // The page's headers, then the call headers over any of the same name
    // (Headers gives the page's names in lower case).
    const callHeaders = (pageHeaders, contentType, callback, error) => {
        const record = createObject(null);
        if (pageHeaders) {
            apply(forEachHeader, new NativeHeaders(pageHeaders), [
                (value, name) => {
                    record[name] = value;
                },
            ]);
        }
        record['content-type'] = contentType;
        record['$CALLBACK_HEADER_LOWER$'] = `${callback}`;
        record['$ERROR_HEADER_LOWER$'] = `${error}`;
        record['$INVOKE_KEY_HEADER_LOWER$'] = invokeKey;
        return record;
    };

    const readReply = (response, callback, error) => {
        const headers = response.headers;
        const callbackId = headers.get('$RESPONSE_HEADER$') === 'ok' ? callback : error;
        const contentType = (headers.get('content-type') || '').split(',')[0];
        let body;
        switch (contentType) {
            case 'application/json':
                body = response.json();
                break;
            case 'text/plain':
                body = response.text();
                break;
            default:
                body = response.arrayBuffer();
        }
        return body.then((value) => ({callbackId, value}));
    };

    const sendIpcMessage = (message) => {
        const {cmd, callback, error, payload, options} = message;
        if (!customProtocolIpcFailed && (osName !== 'android' || cmd === fetchChannelDataCommand)) {
            const {contentType, data} = processIpcMessage(payload);
            const headers = callHeaders(options && options.headers, contentType, callback, error);
            const url = window.$INTERNALS$.convertFileSrc(cmd, '$IPC_SCHEME$');
            // Without a prototype, no getter of the page's runs on the request.
            const init = createObject(null);
            init.method = 'POST';
            init.body = data;
            init.headers = headers;
            apply(nativeFetch, window, [url, init])
                .then((response) => readReply(response, callback, error))
                // Only a failed request or body read switches carriers; a throwing
                // callback must not send the call a second time.
                .then(
                    ({callbackId, value}) => {
                        window.$INTERNALS$.runCallback(callbackId, value);
                    },
                    (e) => {
                        console.warn(
                            'IPC custom protocol failed, Corva will now use the postMessage interface instead',
                            e,
                        );
                        customProtocolIpcFailed = true;
                        sendIpcMessage(message);
                    },
                );
        } else {
            // The JSON text of { cmd, callback, error, options, payload,
            // $INVOKE_KEY_FIELD$ }: the key is written in after the replacer
            // has run, so that neither it nor whatever it calls ever sees it.
            const body = messageText(cmd, callback, error, options, payload);
            const key = `"$INVOKE_KEY_FIELD$":${apply(stringify, null, [invokeKey])}}`;
            const text =
                body === '{}' ? `{${key}` : `${apply(sliceString, body, [0, -1])},${key}`;
            window.$IPC_GLOBAL$.postMessage(text);
        }
    };

    Object.defineProperty(window.$INTERNALS$, 'postMessage', {value: sendIpcMessage});
}
