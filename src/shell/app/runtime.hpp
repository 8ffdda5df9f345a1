#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "app/builder.hpp"
#include "app/environment.hpp"
#include "app/sandbox.hpp"
#include "bridge/event_listeners.hpp"
#include "bridge/extra_buttons.hpp"
#include "bridge/families.hpp"
#include "bridge/intake.hpp"
#include "context/app_context.hpp"
#include "graphics/compositing_check.hpp"
#include "shell/common/event_loop.hpp"
#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {

// Where a file drag over a web view stands; file drops are kept from the page.
struct DragState {
    enum class Phase { left, entered, leaving } phase = Phase::left;
    std::vector<std::string> paths;
    int x = 0, y = 0;
    bool asked_for_moz_url = false;  // Firefox's URI target, which WebKit leaves unread
};

struct WindowRecord {
    std::string label;
    GtkWindow* window = nullptr;  // owned by GTK; null once closed
    mutable std::mutex lock;      // guards the label for the access decision
};

// A web view's record; its label is its key in Runtime::webviews.
struct WebviewRecord {
    std::string window_label;
    WebKitWebView* view = nullptr;  // owned by its window; null once destroyed
    std::string window_origin;      // for the application scheme's answers
    DragState drag;
    bridge::ExtraButtonState extra_buttons;
};

// A record for the main thread alone. Records are added and removed only on
// the main thread, so one found there stays valid until that thread removes
// it: use it before returning to the loop, never keep it, never hand it to
// another thread (which reads copies under the lock instead).
template <class T>
class MainThreadRef {
  public:
    explicit MainThreadRef(T* record) noexcept : record_(record) {}
    MainThreadRef(const MainThreadRef&) = delete;
    MainThreadRef& operator=(const MainThreadRef&) = delete;

    T* operator->() const noexcept { return record_; }
    T& operator*() const noexcept { return *record_; }
    explicit operator bool() const noexcept { return record_ != nullptr; }

  private:
    T* record_;
};

struct WebContextRecord {
    GObjectPtr<WebKitWebContext> context;
    std::set<std::string> webviews;
    std::set<std::string> schemes;
};

// Everything the shell owns once run has started. Lives until the process
// exits; GTK callbacks reach it through their user data.
struct Runtime {
    Runtime(app::Builder builder, context::AppContext context, app::SandboxCheck sandbox);

    app::Builder builder;
    context::AppContext app;
    app::Environment environment;
    // Whether web processes can run under bubblewrap, asked before the first
    // web context is made.
    app::SandboxCheck sandbox;
    // Whether web views composite through GL, asked before GTK starts.
    std::unique_ptr<graphics::CompositingCheck> compositing;
    EventLoop loop;
    GObjectPtr<GtkApplication> gtk_app;

    std::unique_ptr<bridge::TaskRunner> tasks;
    bridge::FamilyRegistry families;
    std::unique_ptr<bridge::Intake> intake;
    // Page listeners of shell events; no page of this application can add one.
    bridge::EventListeners page_listeners;

    std::mutex windows_lock;
    std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows;
    std::mutex webviews_lock;
    std::map<std::string, std::unique_ptr<WebviewRecord>, std::less<>> webviews;
    std::mutex contexts_lock;
    std::map<std::optional<std::string>, WebContextRecord> contexts;

    // Main thread only: the web view of that label, empty when it is gone.
    MainThreadRef<WebviewRecord> find_webview(std::string_view label);
    // Any thread: reads the label of the window that holds `webview_label`,
    // under that window's lock.
    std::string window_label_of(std::string_view webview_label);
    // Any thread: runs `script` in the web view of that label on the main
    // thread; nothing happens when the web view is gone by then.
    void evaluate(std::string webview_label, std::string script);
};

}  // namespace morvik::shell
