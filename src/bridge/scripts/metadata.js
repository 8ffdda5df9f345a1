// Which window and web view this page runs in.
Object.defineProperty(window.$INTERNALS$, 'metadata', {
    value: {
        currentWindow: {label: __CORVA_TEMPLATE_WINDOW_LABEL__},
        currentWebview: {label: __CORVA_TEMPLATE_WEBVIEW_LABEL__},
    },
});
