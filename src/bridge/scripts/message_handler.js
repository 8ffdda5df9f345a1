// window.ipc: the page's only door to the native "ipc" script message handler.
// The handler and its method are taken now, before any script of the page runs,
// so that no page code sits between a call and the native side.
{
    const apply = Reflect.apply;
    const handler = window.webkit.messageHandlers['$MESSAGE_HANDLER$'];
    const post = handler.postMessage;
    Object.defineProperty(window, '$IPC_GLOBAL$', {
        value: Object.freeze({
            postMessage: (message) => apply(post, handler, [message]),
        }),
    });
}
