// A drag source for the end-to-end tests: a small window at the top left of
// the screen that offers, when dragged, either a file (text/uri-list) or a
// piece of text (text/plain), or a URI list exactly as given (possibly empty).
//   drag_source file PATH | drag_source text TEXT | drag_source uris [URI...]

#include <gtk/gtk.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string kind;
std::string payload;
std::vector<std::string> uri_list;

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
                      gpointer) {
    if (kind == "uris") {
        std::vector<gchar*> uris;
        for (auto& uri : uri_list) uris.push_back(uri.data());
        uris.push_back(nullptr);
        gtk_selection_data_set_uris(data, uris.data());
    } else if (info == 1) {
        gchar* uri = g_filename_to_uri(payload.c_str(), nullptr, nullptr);
        gchar* uris[] = {uri, nullptr};
        gtk_selection_data_set_uris(data, uris);
        g_free(uri);
    } else {
        gtk_selection_data_set_text(data, payload.c_str(), -1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    kind = argv[1];
    if (kind == "uris") {
        uri_list.assign(argv + 2, argv + argc);
    } else {
        if (argc < 3) return 2;
        payload = argv[2];
    }
    const bool uri_target = kind != "text";
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new(uri_target ? "URIS" : "TEXT"));
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkTargetEntry targets[] = {
        {const_cast<gchar*>(uri_target ? "text/uri-list" : "text/plain"), 0, uri_target ? 1u : 2u},
    };
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1,
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
