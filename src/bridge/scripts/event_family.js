Object.defineProperty(window, '__CORVA_EVENT_PLUGIN_INTERNALS__', {
    value: {
        // A listener id the event does not know throws a TypeError, as the event
        // library expects.
        unregisterListener: (event, eventId) => {
            const registry = window.__internal_unstable_listeners_object_id__;
            const listeners = registry && registry[event];
            if (!listeners) {
                return;
            }
            const handlerId = listeners[eventId].handlerId;
            window.__CORVA_INTERNALS__.unregisterCallback(handlerId);
        },
    },
});
