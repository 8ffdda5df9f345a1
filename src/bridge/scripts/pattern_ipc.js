{
    const pattern = window.__CORVA_INTERNALS__.__CORVA_PATTERN__.pattern;
    Object.defineProperty(window.__CORVA_INTERNALS__, 'ipc', {
        value: Object.freeze((message) => {
            switch (pattern) {
                case 'brownfield':
                    window.__CORVA_INTERNALS__.postMessage(message);
                    break;
                case 'error':
                    console.error(
                        'Corva IPC found a Corva Pattern, but it was an error. Check for other log messages to find the cause.',
                    );
                    break;
                default:
                    console.error('Corva IPC did not find a Corva Pattern that it understood.');
            }
        }),
    });
}
