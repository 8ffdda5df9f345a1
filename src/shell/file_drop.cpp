#include "shell/file_drop.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/file_uri.hpp"
#include "shell/c_callback.hpp"

namespace morvik::shell {
namespace {

WebviewRef* ref_of(gpointer data) {
    return static_cast<WebviewRef*>(data);
}

// The paths of a URI-list drag that carries files, or nullopt for a drag that
// carries none. One file URI is enough: the whole drop is kept from the page,
// links and all, so that no file slips through beside a link. A file URI that
// names no path GLib can read is still a file URI; it just adds no path.
std::optional<std::vector<std::string>> dropped_files(GtkSelectionData* data) {
    GCharPtr target(gdk_atom_name(gtk_selection_data_get_target(data)));
    if (!target || std::strcmp(target.get(), "text/uri-list") != 0) return std::nullopt;
    char** uris = gtk_selection_data_get_uris(data);
    if (!uris) return std::nullopt;
    std::vector<std::string> paths;
    bool files = false;
    for (char** uri = uris; *uri; ++uri) {
        if (!is_file_uri(*uri)) continue;
        files = true;
        if (GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr)); path)
            paths.emplace_back(path.get());
    }
    g_strfreev(uris);
    if (!files) return std::nullopt;
    return paths;
}

void on_drag_data_received(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data,
                           guint, guint, gpointer user) {
    auto* record = ref_of(user)->record();
    if (!record) return;
    if (auto paths = dropped_files(data))
        record->drag = DragState{DragState::Phase::entered, std::move(*paths), x, y};
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer user) {
    if (auto* record = ref_of(user)->record()) {
        record->drag.x = x;
        record->drag.y = y;
    }
    return FALSE;  // WebKit goes on handling the motion
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer user) {
    auto* ref = ref_of(user);
    auto* record = ref->record();
    if (!record || record->drag.phase == DragState::Phase::left) return;
    record->drag.phase = DragState::Phase::leaving;
    // GTK sends drag-leave right before drag-drop; only a leave that no drop
    // follows is a real one.
    ref->runtime->loop.post([later_ref = *ref] {
        if (auto* later = later_ref.record();
            later && later->drag.phase == DragState::Phase::leaving)
            later->drag = DragState{};
    });
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer user) {
    auto* record = ref_of(user)->record();
    // Only a file drag ever leaves the left phase.
    if (!record || record->drag.phase != DragState::Phase::leaving) return FALSE;
    gdk_drop_finish(context, TRUE, time);
    gtk_drag_finish(context, TRUE, FALSE, time);
    record->drag = DragState{};
    return TRUE;  // ends the emission: WebKit never sees the drop
}

}  // namespace

void connect_file_drops(WebKitWebView* view, WebviewRef* ref) {
    g_signal_connect(view, "drag-data-received", G_CALLBACK(guarded<on_drag_data_received>), ref);
    g_signal_connect(view, "drag-motion", G_CALLBACK(guarded<on_drag_motion>), ref);
    g_signal_connect(view, "drag-leave", G_CALLBACK(guarded<on_drag_leave>), ref);
    g_signal_connect(view, "drag-drop", G_CALLBACK(guarded<on_drag_drop>), ref);
}

}  // namespace morvik::shell
