/*
 * Links web views to their records through a label, stored on the view as GObject data and used as
 * the key into the runtime's map.
 */
#include "shell/common/webview_ref.hpp"

namespace morvik::shell {
namespace {

constexpr const char* label_key = "morvik-webview-label";

}  // namespace

// The lock covers only the lookup; the bare pointer returned does not keep the record registered.
WebviewRecord* WebviewRef::record() const {
    std::lock_guard guard(runtime->webviews_lock);
    auto it = runtime->webviews.find(label);
    return it == runtime->webviews.end() ? nullptr : it->second.get();
}

void set_webview_label(WebKitWebView* view, const std::string& label) {
    // The view gets its own copy, freed with it or when another label replaces it.
    g_object_set_data_full(G_OBJECT(view), label_key, g_strdup(label.c_str()), g_free);
}

const char* webview_label_of(WebKitWebView* view) {
    return view ? static_cast<const char*>(g_object_get_data(G_OBJECT(view), label_key)) : nullptr;
}

}  // namespace morvik::shell
