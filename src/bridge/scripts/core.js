{
    const internals = window.$INTERNALS$;
    const define = (name, value) => Object.defineProperty(internals, name, {value});

    define('convertFileSrc', (filePath, protocol = '$ASSET_SCHEME$') => {
        return `${protocol}://localhost/${encodeURIComponent(filePath)}`;
    });

    // Ids are random 32-bit numbers, not counters, so ids of a reloaded page do
    // not line up with late replies meant for the old one. An id that is taken
    // is drawn again: with hundreds of calls in flight a page draws one of
    // theirs once in a few million calls, and replacing its entry would leave
    // one call without its answer, or give another an answer not its own.
    const callbacks = new Map();
    // Taken now, before the page's scripts could replace either.
    const apply = Reflect.apply;
    const taken = Map.prototype.has;
    const idBuffer = new Uint32Array(1);
    const randomId = () => window.crypto.getRandomValues(idBuffer)[0];

    define('transformCallback', (callback, once) => {
        let id = randomId();
        while (apply(taken, callbacks, [id])) {
            id = randomId();
        }
        callbacks.set(id, (data) => {
            if (once) {
                callbacks.delete(id);
            }
            return callback && callback(data);
        });
        return id;
    });
    define('unregisterCallback', (id) => {
        callbacks.delete(id);
    });
    define('runCallback', (id, data) => {
        const callback = callbacks.get(id);
        if (callback) {
            callback(data);
        } else {
            console.warn(
                `[CORVA] Couldn't find callback id ${
                    id}. This might happen when the app is reloaded while the native side is running an asynchronous operation.`,
            );
        }
    });
    define('callbacks', callbacks);

    // Calls made before the ipc function exists wait here, in order.
    // Once there, ipc cannot go away: it is not configurable.
    const queue = [];
    let waiting = false;
    let ipcReady = false;
    const hasOwn = Object.prototype.hasOwnProperty;
    const hasIpc = () => ipcReady || (ipcReady = Reflect.apply(hasOwn, internals, ['ipc']));

    define('invoke', (cmd, payload = {}, options) => {
        return new Promise((resolve, reject) => {
            const callback = internals.transformCallback((result) => {
                resolve(result);
                internals.unregisterCallback(error);
            }, true);
            const error = internals.transformCallback((failure) => {
                reject(failure);
                internals.unregisterCallback(callback);
            }, true);
            const send = () => internals.ipc({cmd, callback, error, payload, options});

            if (hasIpc()) {
                send();
                return;
            }
            queue.push(send);
            if (!waiting) {
                waiting = true;
                const timer = setInterval(() => {
                    if (!hasIpc()) {
                        return;
                    }
                    clearInterval(timer);
                    waiting = false;
                    for (const action of queue.splice(0)) {
                        action();
                    }
                }, 50);
            }
        });
    });
}
