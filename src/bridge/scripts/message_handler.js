// window.ipc: the page's only door to the native "ipc" script message handler.
Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
        postMessage: (message) => window.webkit.messageHandlers['ipc'].postMessage(message),
    }),
});
