// The back and forward mouse buttons reach the page as ordinary mouse events;
// a release that the page does not prevent moves through the history.
(() => {
    const x = __CORVA_TEMPLATE_X__;
    const y = __CORVA_TEMPLATE_Y__;
    const target = document.elementFromPoint(x, y);
    if (target === null) {
        return;
    }
    const type = __CORVA_TEMPLATE_TYPE__;
    const button = __CORVA_TEMPLATE_BUTTON__;
    const event = new MouseEvent(type, {
        button,
        buttons: __CORVA_TEMPLATE_BUTTONS__,
        detail: __CORVA_TEMPLATE_DETAIL__,
        x,
        y,
        clientX: x,
        clientY: y,
        layerX: x,
        layerY: y,
        pageX: x,
        pageY: y,
        screenX: window.screenX + __CORVA_TEMPLATE_SCREEN_X__,
        screenY: window.screenY + __CORVA_TEMPLATE_SCREEN_Y__,
        ctrlKey: __CORVA_TEMPLATE_CTRL__,
        metaKey: __CORVA_TEMPLATE_META__,
        shiftKey: __CORVA_TEMPLATE_SHIFT__,
        altKey: __CORVA_TEMPLATE_ALT__,
        view: window,
        bubbles: true,
        cancelable: true,
        composed: true,
    });
    if (target.dispatchEvent(event) && type === 'mouseup') {
        if (button === 3) {
            window.history.back();
        } else if (button === 4) {
            window.history.forward();
        }
    }
})();
