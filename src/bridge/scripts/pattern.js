{
    const deepFreeze = (object) => {
        for (const name of Reflect.ownKeys(object)) {
            const member = object[name];
            if (member !== null && typeof member === 'object') {
                deepFreeze(member);
            }
        }
        return Object.freeze(object);
    };
    Object.defineProperty(window.$INTERNALS$, '$PATTERN_MEMBER$', {
        value: deepFreeze(__CORVA_TEMPLATE_PATTERN__),
    });
}
