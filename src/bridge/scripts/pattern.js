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
    Object.defineProperty(window.__CORVA_INTERNALS__, '__CORVA_PATTERN__', {
        value: deepFreeze(__CORVA_TEMPLATE_PATTERN__),
    });
}
