{
    const pattern = window.$INTERNALS$.$PATTERN_MEMBER$.pattern;
    Object.defineProperty(window.$INTERNALS$, 'ipc', {
        value: Object.freeze((message) => {
            switch (pattern) {
                case 'brownfield':
                    window.$INTERNALS$.postMessage(message);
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
