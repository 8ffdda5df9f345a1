// Marks the page as running inside the shell and creates the bridge object
// that every later script extends.
Object.defineProperty(window, 'isCorva', {value: true});
if (!('__CORVA_INTERNALS__' in window)) {
    Object.defineProperty(window, '__CORVA_INTERNALS__', {value: {plugins: {}}});
}
