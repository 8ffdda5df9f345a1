// Sanitizer settings built into the sanitized test programs, so that they hold
// however a program is started (by CTest, by hand, by another test). Settings
// in the environment are read after these and win.

extern "C" const char* __asan_default_options() {
    return MORVIK_ASAN_DEFAULTS;
}
extern "C" const char* __ubsan_default_options() {
    return MORVIK_UBSAN_DEFAULTS;
}
