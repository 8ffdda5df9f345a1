// A drag source for the end-to-end tests: a small window at the top left of
// the screen that offers, when dragged, either a file (text/uri-list) or a
// piece of text (text/plain), or a URI list exactly as given (possibly empty),
// or any targets with any bytes under any type, as a hostile program could.
//   drag_source file PATH | drag_source text TEXT | drag_source uris [URI...]
//   drag_source offer TARGET TYPE HEX [TARGET TYPE HEX...]

#include <gtk/gtk.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string kind;
std::string payload;
std::vector<std::string> uri_list;

// What "offer" answers for each target: the type atom and the bytes.
struct Offer {
    std::string target, type, bytes;
};
std::vector<Offer> offers;

std::string from_hex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
                      gpointer) {
    if (kind == "offer") {
        const Offer& offer = offers.at(info);
        gtk_selection_data_set(data, gdk_atom_intern(offer.type.c_str(), FALSE), 8,
                               reinterpret_cast<const guchar*>(offer.bytes.data()),
                               static_cast<gint>(offer.bytes.size()));
    } else if (kind == "uris") {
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
    } else if (kind == "offer") {
        for (int i = 2; i + 2 < argc; i += 3)
            offers.push_back({argv[i], argv[i + 1], from_hex(argv[i + 2])});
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
    std::vector<GtkTargetEntry> targets;
    if (kind == "offer") {
        for (std::size_t i = 0; i < offers.size(); ++i)
            targets.push_back({offers[i].target.data(), 0, static_cast<guint>(i)});
    } else {
        targets.push_back({const_cast<gchar*>(uri_target ? "text/uri-list" : "text/plain"), 0,
                           uri_target ? 1u : 2u});
    }
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets.data(), static_cast<gint>(targets.size()),
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
