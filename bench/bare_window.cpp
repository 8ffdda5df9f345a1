// The baseline for Morvik's launch and memory figures: one GTK window, one
// WebKit web view in a web context with a persistent data folder, nothing else.
//   bare_window URL DATA_FOLDER [sandbox]
// With "sandbox" its web processes run under bubblewrap, as Morvik's do.

#include <webkit2/webkit2.h>

#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    gtk_init(nullptr, nullptr);
    const std::string folder = argv[2];
    auto* data = webkit_website_data_manager_new("base-data-directory", folder.c_str(),
                                                 "base-cache-directory", folder.c_str(), nullptr);
    auto* context = webkit_web_context_new_with_website_data_manager(data);
    if (argc > 3 && std::string(argv[3]) == "sandbox")
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    const std::string cookies = folder + "/cookies";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    auto* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
