Object.defineProperty(window.$INTERNALS$.plugins, 'path', {
    value: {sep: __CORVA_TEMPLATE_PATH_SEP__, delimiter: __CORVA_TEMPLATE_PATH_DELIMITER__},
});
