Object.defineProperty(window, '$EVENT_PLUGIN_INTERNALS$', {
    value: {
        // A listener id the event does not know throws a TypeError, as the event
        // library expects.
        unregisterListener: (event, eventId) => {
            const registry = window.$LISTENERS_OBJECT$;
            const listeners = registry && registry[event];
            if (!listeners) {
                return;
            }
            const handlerId = listeners[eventId].handlerId;
            window.$INTERNALS$.unregisterCallback(handlerId);
        },
    },
});
