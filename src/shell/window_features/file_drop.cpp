#include "shell/window_features/file_drop.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_uri.hpp"
#include "shell/common/c_callback.hpp"

namespace morvik::shell {
namespace {

WebviewRef* ref_of(gpointer data) {
    return static_cast<WebviewRef*>(data);
}

// The targets whose data can carry a URI the page would get as a link or a
// file: the two WebKit reads its URL and files from, and Firefox's, which
// WebKit leaves unread but which is asked for here all the same.
constexpr const char* uri_list_target = "text/uri-list";
constexpr const char* netscape_url_target = "_NETSCAPE_URL";
constexpr const char* moz_url_target = "text/x-moz-url";
// The target info Firefox's target is added to the web view's drop targets
// with, beside WebKit's own (which count from 0).
constexpr guint moz_url_info = 0x4d6f;

// The paths of a drag target's data that carries files, or nullopt when it
// carries none. The bytes are read as they are, whatever type the source gave
// them, the way WebKit reads them. One file URI is enough: the whole drop is
// kept from the page, links and all, so that no file slips through beside a
// link. A file URI that names no path GLib can read is still a file URI; it
// just adds no path.
std::optional<std::vector<std::string>> dropped_files(GtkSelectionData* data) {
    GCharPtr target(gdk_atom_name(gtk_selection_data_get_target(data)));
    gint length = 0;
    const guchar* raw = gtk_selection_data_get_data_with_length(data, &length);
    if (!target || !raw || length <= 0) return std::nullopt;
    const std::string_view bytes(reinterpret_cast<const char*>(raw), static_cast<size_t>(length));
    std::vector<std::string> uris;
    if (std::strcmp(target.get(), uri_list_target) == 0 ||
        std::strcmp(target.get(), netscape_url_target) == 0)
        uris = file_uris_in_list(bytes);
    else if (std::strcmp(target.get(), moz_url_target) == 0)
        uris = file_uris_in_moz_url(bytes);
    if (uris.empty()) return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& uri : uris)
        if (GCharPtr path(g_filename_from_uri(uri.c_str(), nullptr, nullptr)); path)
            paths.emplace_back(path.get());
    return paths;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext*, gint x, gint y,
                           GtkSelectionData* data, guint info, guint, gpointer user) {
    // Asked for here alone: WebKit would take the data for one of its own.
    if (info == moz_url_info) g_signal_stop_emission_by_name(widget, "drag-data-received");
    auto record = ref_of(user)->record();
    if (!record) return;
    auto paths = dropped_files(data);
    if (!paths) return;
    // Each target's data comes on its own; a drag keeps every file seen.
    if (record->drag.phase == DragState::Phase::left)
        record->drag =
            DragState{DragState::Phase::entered, {}, x, y, record->drag.asked_for_moz_url};
    for (auto& path : *paths)
        if (std::find(record->drag.paths.begin(), record->drag.paths.end(), path) ==
            record->drag.paths.end())
            record->drag.paths.push_back(std::move(path));
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                        gpointer user) {
    auto record = ref_of(user)->record();
    if (!record) return FALSE;
    record->drag.x = x;
    record->drag.y = y;
    // WebKit asks for the targets it reads when a drag comes over the view;
    // Firefox's URI target it never asks for, so it is asked for here.
    if (!record->drag.asked_for_moz_url) {
        record->drag.asked_for_moz_url = true;
        const GdkAtom target = gdk_atom_intern_static_string(moz_url_target);
        if (g_list_find(gdk_drag_context_list_targets(context), target))
            gtk_drag_get_data(widget, context, target, time);
    }
    return FALSE;  // WebKit goes on handling the motion
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer user) {
    auto* ref = ref_of(user);
    auto record = ref->record();
    if (!record || record->drag.phase == DragState::Phase::left) return;
    record->drag.phase = DragState::Phase::leaving;
    // GTK sends drag-leave right before drag-drop; only a leave that no drop
    // follows is a real one.
    ref->runtime->loop.post([later_ref = *ref] {
        if (auto later = later_ref.record();
            later && later->drag.phase == DragState::Phase::leaving)
            later->drag = DragState{};
    });
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer user) {
    auto record = ref_of(user)->record();
    // Only a file drag ever leaves the left phase.
    if (!record || record->drag.phase != DragState::Phase::leaving) return FALSE;
    gdk_drop_finish(context, TRUE, time);
    gtk_drag_finish(context, TRUE, FALSE, time);
    record->drag = DragState{};
    return TRUE;  // ends the emission: WebKit never sees the drop
}

}  // namespace

void connect_file_drops(WebKitWebView* view, WebviewRef* ref) {
    // GTK hands over the data of the web view's drop targets only.
    if (GtkTargetList* targets = gtk_drag_dest_get_target_list(GTK_WIDGET(view)))
        gtk_target_list_add(targets, gdk_atom_intern_static_string(moz_url_target), 0,
                            moz_url_info);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(guarded<on_drag_data_received>), ref);
    g_signal_connect(view, "drag-motion", G_CALLBACK(guarded<on_drag_motion>), ref);
    g_signal_connect(view, "drag-leave", G_CALLBACK(guarded<on_drag_leave>), ref);
    g_signal_connect(view, "drag-drop", G_CALLBACK(guarded<on_drag_drop>), ref);
}

}  // namespace morvik::shell
