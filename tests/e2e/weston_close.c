/* A weston module for the end-to-end tests: what a desktop gives a window
 * that a headless compositor lacks.
 *
 * A seat with a keyboard and a pointer, as every desktop has; without one GTK
 * and WebKit complain on standard error about the missing keyboard.
 *
 * Closing: there is no pointer to click a close button with and no window
 * manager, so on SIGUSR1 the module asks every window on screen to close, as
 * a compositor does when the user closes a window (xdg_toplevel.close). The
 * client gets the very request it gets on a desktop. */

#include <signal.h>
#include <stdlib.h>
#include <wayland-server-core.h>

#include <libweston/libweston.h>
/* The desktop part moved into libweston itself with version 12. */
#if __has_include(<libweston/desktop.h>)
#include <libweston/desktop.h>
#else
#include <libweston-desktop/libweston-desktop.h>
#endif

/* Exported by libweston for its back ends; their header is not installed. */
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec,
                      const char* seat_name);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
int weston_seat_init_pointer(struct weston_seat* seat);
void weston_seat_release(struct weston_seat* seat);

struct test_desktop {
    struct weston_compositor* compositor;
    struct weston_seat seat;
    struct wl_event_source* close_signal;
    struct wl_listener compositor_destroyed;
};

static int close_windows(int signal_number, void* data) {
    (void)signal_number;
    struct test_desktop* desktop = data;
    struct weston_view* view;
    wl_list_for_each(view, &desktop->compositor->view_list, link) {
        struct weston_desktop_surface* surface = weston_surface_get_desktop_surface(view->surface);
        if (surface) weston_desktop_surface_close(surface);
    }
    return 0;
}

static void destroy(struct wl_listener* listener, void* data) {
    (void)data;
    struct test_desktop* desktop = wl_container_of(listener, desktop, compositor_destroyed);
    wl_list_remove(&desktop->compositor_destroyed.link);
    wl_event_source_remove(desktop->close_signal);
    weston_seat_release(&desktop->seat);
    free(desktop);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    struct test_desktop* desktop = calloc(1, sizeof *desktop);
    if (!desktop) return -1;
    desktop->compositor = compositor;
    weston_seat_init(&desktop->seat, compositor, "default");
    if (weston_seat_init_keyboard(&desktop->seat, NULL) < 0 ||
        weston_seat_init_pointer(&desktop->seat) < 0) {
        weston_seat_release(&desktop->seat);
        free(desktop);
        return -1;
    }
    struct wl_event_loop* loop = wl_display_get_event_loop(compositor->wl_display);
    desktop->close_signal = wl_event_loop_add_signal(loop, SIGUSR1, close_windows, desktop);
    if (!desktop->close_signal) {
        weston_seat_release(&desktop->seat);
        free(desktop);
        return -1;
    }
    desktop->compositor_destroyed.notify = destroy;
    wl_signal_add(&compositor->destroy_signal, &desktop->compositor_destroyed);
    return 0;
}
