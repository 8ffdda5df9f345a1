/*
 * Finds web view and window records by label and runs scripts in web views. Lookups lock one map
 * at a time, and evaluate resolves its label only once it runs on the GUI thread.
 */
#include "shell/app/runtime.hpp"

namespace morvik::shell {

Runtime::Runtime(app::Builder b, context::AppContext context, app::SandboxCheck check)
    : builder(std::move(b)), app(std::move(context)), sandbox(std::move(check)) {}

// A record whose view is already null counts as absent, so callers may use record->view unchecked.
MainThreadRef<WebviewRecord> Runtime::find_webview(std::string_view label) {
    std::lock_guard guard(webviews_lock);
    auto it = webviews.find(label);
    return MainThreadRef(it == webviews.end() || !it->second->view ? nullptr : it->second.get());
}

std::string Runtime::window_label_of(std::string_view webview_label) {
    std::string window;
    {
        std::lock_guard guard(webviews_lock);
        auto it = webviews.find(webview_label);
        if (it == webviews.end()) return {};
        window = it->second->window_label;
    }
    // The web view lock is released by now, so the two map locks are never nested here. If the
    // window's record is gone, its key is returned instead; an unknown web view gave an empty
    // string above.
    std::lock_guard guard(windows_lock);
    auto it = windows.find(window);
    if (it == windows.end()) return window;
    std::lock_guard window_guard(it->second->lock);
    return it->second->label;
}

void Runtime::evaluate(std::string webview_label, std::string script) {
    auto run = [this, label = std::move(webview_label), script = std::move(script)] {
        if (auto record = find_webview(label))
            webkit_web_view_evaluate_javascript(record->view, script.data(),
                                                static_cast<gssize>(script.size()), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
    };
    // Replies made on the GUI thread run at once; others wait for the loop.
    loop.run_on_gui_thread(std::move(run));
}

}  // namespace morvik::shell
