/*
 * Goes from a web view to its label through the attached WebviewRef, and on to its record, which
 * record() returns even when its view is null.
 */
#include "shell/app/webview_ref.hpp"

namespace morvik::shell {

MainThreadRef<WebviewRecord> WebviewRef::record() const {
    std::lock_guard guard(runtime->webviews_lock);
    auto it = runtime->webviews.find(label);
    return MainThreadRef(it == runtime->webviews.end() ? nullptr : it->second.get());
}

const char* webview_label_of(WebKitWebView* view) {
    const auto* ref = state_of<WebviewRef>(view);
    return ref ? ref->label.c_str() : nullptr;
}

}  // namespace morvik::shell
