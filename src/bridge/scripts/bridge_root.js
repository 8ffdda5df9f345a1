// Marks the page as running inside the shell and creates the bridge object
// that every later script extends.
Object.defineProperty(window, '$APP_FLAG$', {value: true});
if (!('$INTERNALS$' in window)) {
    Object.defineProperty(window, '$INTERNALS$', {value: {plugins: {}}});
}
