// Delivers one native event to the listeners named by ids, in that order.
Object.defineProperty(window, '$LISTENERS_FUNCTION$', {
    value: (eventData, ids) => {
        const registry = window.$LISTENERS_OBJECT$;
        const listeners = (registry && registry[eventData.event]) || [];
        for (const id of ids) {
            const listener = listeners[id];
            if (listener) {
                eventData.id = id;
                window.$INTERNALS$.runCallback(listener.handlerId, eventData);
            }
        }
    },
});
