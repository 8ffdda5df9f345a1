#include "shell/file_drop.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace morvik::shell {
namespace {

WebviewRef* ref_of(gpointer data) {
    return static_cast<WebviewRef*>(data);
}

std::optional<std::vector<std::string>> file_paths(GtkSelectionData* data) {
    GCharPtr target(gdk_atom_name(gtk_selection_data_get_target(data)));
    if (!target || std::strcmp(target.get(), "text/uri-list") != 0) return std::nullopt;
    char** uris = gtk_selection_data_get_uris(data);
    if (!uris) return std::nullopt;
    std::vector<std::string> paths;
    bool all_files = true;
    for (char** uri = uris; *uri; ++uri) {
        GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
        if (!path) {
            all_files = false;
            break;
        }
        paths.emplace_back(path.get());
    }
    g_strfreev(uris);
    if (!all_files || paths.empty()) return std::nullopt;
    return paths;
}

void on_drag_data_received(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data,
                           guint, guint, gpointer user) {
    auto* record = ref_of(user)->record();
    if (!record) return;
    if (auto paths = file_paths(data)) {
        record->drag = DragState{DragState::Phase::entered, std::move(*paths), x, y};
    }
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
    if (!record || record->drag.phase != DragState::Phase::leaving || record->drag.paths.empty())
        return FALSE;
    gdk_drop_finish(context, TRUE, time);
    gtk_drag_finish(context, TRUE, FALSE, time);
    record->drag = DragState{};
    return TRUE;  // ends the emission: WebKit never sees the drop
}

}  // namespace

void connect_file_drops(WebKitWebView* view, WebviewRef* ref) {
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), ref);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), ref);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), ref);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), ref);
}

}  // namespace morvik::shell
