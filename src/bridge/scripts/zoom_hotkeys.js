// Ctrl with -, = or +, 0, and Ctrl with the wheel change the page zoom.
{
    const minZoom = 0.2;
    const maxZoom = 10;
    const step = 0.2;
    let zoom = 1;

    // Rounding to one decimal keeps repeated steps from drifting past the
    // bounds (0.2 * 5 is not exactly 1 in binary).
    const setZoom = (level) => {
        zoom = Math.min(maxZoom, Math.max(minZoom, Math.round(level * 10) / 10));
        window.$INTERNALS$.invoke('plugin:webview|set_webview_zoom', {value: zoom});
    };

    window.addEventListener('keydown', (e) => {
        if (!e.ctrlKey) {
            return;
        }
        if (e.key === '-') {
            setZoom(zoom - step);
        } else if (e.key === '=' || e.key === '+') {
            setZoom(zoom + step);
        } else if (e.key === '0') {
            setZoom(1);
        }
    });

    // Not passive: wheel listeners on the window are passive by default, and
    // the page must not scroll while it zooms.
    window.addEventListener(
        'mousewheel',
        (e) => {
            if (!e.ctrlKey) {
                return;
            }
            e.preventDefault();
            setZoom(e.deltaY < 0 ? zoom + step : zoom - step);
        },
        {passive: false},
    );
}
