// Elements marked with data-corva-drag-region move the window on a left press
// and toggle maximisation on a double press. Only the pressed element's own
// attribute counts, so controls inside a drag region stay usable.
document.addEventListener('mousedown', (e) => {
    const target = e.target;
    if (!target || typeof target.getAttribute !== 'function') {
        return;
    }
    const region = target.getAttribute('$DRAG_REGION_ATTRIBUTE$');
    if (region === null || region === 'false' || e.button !== 0) {
        return;
    }
    if (e.detail !== 1 && e.detail !== 2) {
        return;
    }
    e.preventDefault();
    e.stopImmediatePropagation();
    const cmd =
        e.detail === 1 ? 'plugin:window|start_dragging' : 'plugin:window|internal_toggle_maximize';
    window.$INTERNALS$.invoke(cmd);
});
