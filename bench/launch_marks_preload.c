/* Marks of one launch, for bench/launch_budget.py: preloaded into the
 * program (LD_PRELOAD), it writes "pid name monotonic-nanoseconds" lines to
 * the file named by MORVIK_LAUNCH_MARKS when the program reaches main and
 * when it enters and leaves the GTK and WebKit calls that make up its start:
 * GTK's start, the application's registration, the web context, its
 * sandbox switch, the web view's settings (Morvik's only), the page's load
 * call and the window's first show. Both Morvik and the bare window
 * make these calls, so one preload marks both alike. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <webkit2/webkit2.h>

static void mark(const char* name) {
    const char* path = getenv("MORVIK_LAUNCH_MARKS");
    if (!path) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[160];
    int n = snprintf(line, sizeof line, "%d %s %lld\n", (int)getpid(), name,
                     (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (n > 0) (void)!write(fd, line, (size_t)n);
    close(fd);
}

/* Only the program itself is marked: the processes it starts (bubblewrap,
 * WebKit's) would otherwise load this library, and WebKit with it, and start
 * slower than they do. */
__attribute__((constructor)) static void keep_out_of_children(void) {
    unsetenv("LD_PRELOAD");
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

typedef int (*main_fn)(int, char**, char**);
static main_fn real_main;

static int marked_main(int argc, char** argv, char** envp) {
    mark("main");
    return real_main(argc, argv, envp);
}

int __libc_start_main(main_fn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
    typedef int (*start_fn)(main_fn, int, char**, void (*)(void), void (*)(void), void (*)(void),
                            void*);
    start_fn real = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
    real_main = main;
    return real(marked_main, argc, argv, init, fini, rtld_fini, stack_end);
}

static int in_gtk_init;

gboolean gtk_init_check(int* argc, char*** argv) {
    if (!in_gtk_init++) mark("gtk_init start");
    gboolean ok = REAL(gtk_init_check)(argc, argv);
    if (!--in_gtk_init) mark("gtk_init end");
    return ok;
}

void gtk_init(int* argc, char*** argv) {
    if (!in_gtk_init++) mark("gtk_init start");
    REAL(gtk_init)(argc, argv);
    if (!--in_gtk_init) mark("gtk_init end");
}

gboolean g_application_register(GApplication* app, GCancellable* cancellable, GError** error) {
    mark("registration start");
    gboolean ok = REAL(g_application_register)(app, cancellable, error);
    mark("registration end");
    return ok;
}

WebKitWebsiteDataManager* webkit_website_data_manager_new(const gchar* first, ...) {
    mark("web context start");
    va_list rest;
    va_start(rest, first);
    GObject* made = g_object_new_valist(webkit_website_data_manager_get_type(), first, rest);
    va_end(rest);
    return WEBKIT_WEBSITE_DATA_MANAGER(made);
}

void webkit_cookie_manager_set_persistent_storage(WebKitCookieManager* manager,
                                                  const gchar* filename,
                                                  WebKitCookiePersistentStorage storage) {
    mark("web context end");
    REAL(webkit_cookie_manager_set_persistent_storage)(manager, filename, storage);
}

void webkit_web_context_set_sandbox_enabled(WebKitWebContext* context, gboolean enabled) {
    mark("sandbox switch start");
    REAL(webkit_web_context_set_sandbox_enabled)(context, enabled);
    mark("sandbox switch end");
}

WebKitSettings* webkit_web_view_get_settings(WebKitWebView* view) {
    static int asked;
    if (!asked++) mark("web view settings");
    return REAL(webkit_web_view_get_settings)(view);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    mark("load_uri start");
    REAL(webkit_web_view_load_uri)(view, uri);
    mark("load_uri end");
}

GtkWidget* gtk_application_window_new(GtkApplication* app) {
    mark("window made start");
    GtkWidget* made = REAL(gtk_application_window_new)(app);
    mark("window made end");
    return made;
}

GtkWidget* gtk_window_new(GtkWindowType type) {
    static int made;
    int first = !made++;
    if (first) mark("window made start");
    GtkWidget* window = REAL(gtk_window_new)(type);
    if (first) mark("window made end");
    return window;
}

static int shown;

void gtk_widget_show_all(GtkWidget* widget) {
    int first = GTK_IS_WINDOW(widget) && !shown++;
    if (first) mark("window shown start");
    REAL(gtk_widget_show_all)(widget);
    if (first) mark("window shown end");
}
