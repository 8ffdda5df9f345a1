/*
 * Answers the requests that web views make on custom URI schemes. Application addresses are served
 * within WebKit's callback, while bridge calls go to the intake and are finished later, with a
 * response or an error. A call's body is read through a callback given to the intake, on a worker
 * thread, and comes back through the main loop. Requests are finished on the GUI thread.
 */
#include "shell/bridge/uri_schemes.hpp"

#include <libsoup/soup.h>

#include <cstring>
#include <memory>

#include "bridge/app_scheme.hpp"
#include "bridge/scheme_carrier.hpp"
#include "common/page_names.hpp"
#include "shell/app/webview_ref.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/navigation/main_frame.hpp"

namespace morvik::shell {
namespace {

// A page may send large bodies, but not unbounded ones.
constexpr std::size_t max_body_bytes = std::size_t{512} << 20;

struct SchemeHandler {
    Runtime* runtime;
    std::string window_origin;
};

void finish_with(WebKitURISchemeRequest* request, bridge::SchemeResponse response) {
    // The bytes are lent to GLib rather than copied, so the string moves to the heap and is freed
    // with the GBytes. The data pointer is taken after the move because a short string keeps its
    // characters inside the object itself.
    auto body = std::make_unique<std::string>(std::move(response.body));
    const auto size = body->size();
    const char* data = body->data();
    GBytesPtr bytes(g_bytes_new_with_free_func(
        data, size,
        [](gpointer p) { std::unique_ptr<std::string> owned(static_cast<std::string*>(p)); },
        body.release()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> answer(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status),
                                          nullptr);
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        // WebKit's response holds the content type as a property of its own, beside the headers,
        // so it is set in both places.
        if (g_ascii_strcasecmp(name.c_str(), "content-type") == 0)
            webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// Finishing with an error makes the page's request fail as a network error, with no status or body
// to read.
void finish_dropped(WebKitURISchemeRequest* request) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "call dropped"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

bridge::HeaderMap request_headers(WebKitURISchemeRequest* request) {
    bridge::HeaderMap map;
    if (auto* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) map.add(name, value);
    }
    return map;
}

// Reads until the stream reports its end with 0 bytes. A read may return less than a full chunk,
// so only the bytes received are appended.
Expected<bridge::Bytes> read_all(GInputStream* stream) {
    bridge::Bytes body;
    char chunk[64 * 1024];
    for (;;) {
        GError* raw = nullptr;
        gssize got = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, &raw);
        GErrorPtr error(raw);
        if (got < 0)
            return Unexpected{std::string("failed to read the request body: ") + error->message};
        if (got == 0) return body;
        // Checked before appending, so the body never grows past the limit: exactly 536,870,912
        // bytes still pass, one more is refused.
        if (body.size() + static_cast<std::size_t>(got) > max_body_bytes)
            return Unexpected{"request body too large"};
        body.append(chunk, static_cast<std::size_t>(got));
    }
}

// A body on its way in. WebKit hands it over in memory, but gathering 64 MiB
// of it took the main thread some 90 ms (the growing copy, not the reads), so
// it is gathered on a worker thread and handed back to the main thread whole.
struct BodyRead {
    GObjectPtr<GInputStream> stream;
    Expected<bridge::Bytes> body = bridge::Bytes{};
    bridge::BodyReady ready;
};

// Runs on the worker thread and returns no value through the GTask: the result stays in the task
// data, and GTask calls on_body_read once this function returns.
void read_in_thread(GTask*, gpointer, gpointer data, GCancellable*) {
    auto* read = static_cast<BodyRead*>(data);
    read->body = read_all(read->stream.get());
}

// Runs in the main context that was current when the task was made, so `ready` is called on the
// thread that called read_body. The task still owns the BodyRead, so only the body is moved out.
void on_body_read(GObject*, GAsyncResult* result, gpointer) {
    auto* read = static_cast<BodyRead*>(g_task_get_task_data(G_TASK(result)));
    read->ready(std::move(read->body));
}

void read_body(WebKitURISchemeRequest* request, bridge::BodyReady ready) {
    GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    // Without a body, `ready` is called before read_body returns; otherwise it is called later
    // from the loop. Callers must cope with both.
    if (!stream) return ready(bridge::Bytes{});
    auto read = std::make_unique<BodyRead>();
    read->stream = std::move(stream);
    read->ready = std::move(ready);
    GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, guarded<on_body_read>, nullptr));
    g_task_set_task_data(task.get(), read.release(), [](gpointer p) {
        std::unique_ptr<BodyRead> owned(static_cast<BodyRead*>(p));
    });
    // GTask holds its own reference while the thread runs, so the local one may go at the end of
    // this function.
    g_task_run_in_thread(task.get(), guarded<read_in_thread>);
}

// Gives no caller when the shell did not label the view or its record is gone. The window label is
// looked up when asked for, not now, and the label is copied so that the lookup does not depend on
// the view. Main thread only, because of find_webview.
std::optional<bridge::Caller> caller_of(Runtime& runtime, WebKitWebView* view) {
    const char* label = webview_label_of(view);
    if (!label || !runtime.find_webview(label)) return std::nullopt;
    std::string name(label);
    // The request's Origin is its own frame's; the frame is local only inside a
    // local main-frame document.
    return bridge::Caller{
        .webview_label = name,
        .window_label = [&runtime, name] { return runtime.window_label_of(name); },
        .in_local_document = in_local_document(main_frame_of(view)),
    };
}

void on_ipc_request(WebKitURISchemeRequest* raw_request, gpointer data) {
    auto* handler = static_cast<SchemeHandler*>(data);
    Runtime& runtime = *handler->runtime;
    // The answer may come after this handler returns, so the request is kept alive by an extra
    // reference. The holder is shared by the body reader and both ways of answering.
    auto request = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(
        GObjectPtr<WebKitURISchemeRequest>::retain(raw_request));
    bridge::SchemeRequest parts{
        .method = webkit_uri_scheme_request_get_http_method(raw_request) ?: "",
        .uri = webkit_uri_scheme_request_get_uri(raw_request),
        .headers = request_headers(raw_request),
        .read_body =
            [request](bridge::BodyReady ready) { read_body(request->get(), std::move(ready)); },
    };
    bridge::handle_scheme_request(
        *runtime.intake, std::move(parts),
        caller_of(runtime, webkit_uri_scheme_request_get_web_view(raw_request)),
        [&runtime, request](bridge::SchemeResponse response) {
            runtime.loop.run_on_gui_thread([request, response = std::move(response)]() mutable {
                // Taking the pointer out of the shared holder claims the request: whichever answer
                // runs first finishes it, and a later one finds null and does nothing. Both claims
                // run on the GUI thread, so they need no lock.
                GObjectPtr<WebKitURISchemeRequest> owned(request->release());
                if (owned) finish_with(owned.get(), std::move(response));
            });
        },
        [&runtime, request] {
            runtime.loop.run_on_gui_thread([request] {
                GObjectPtr<WebKitURISchemeRequest> owned(request->release());
                if (owned) finish_dropped(owned.get());
            });
        });
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
    // Another host of the scheme is no server of Morvik's: nothing answers.
    if (!bridge::is_app_scheme_address(webkit_uri_scheme_request_get_uri(request))) {
        GErrorPtr error(
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such application address"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    auto* handler = static_cast<SchemeHandler*>(data);
    Runtime& runtime = *handler->runtime;
    // The context's origin is that of its first web view, but a context can serve several. The
    // record of the requesting view therefore takes precedence, and the handler's origin remains
    // for a view without a label or record.
    std::string origin = handler->window_origin;
    if (const char* label = webview_label_of(webkit_uri_scheme_request_get_web_view(request)))
        if (auto record = runtime.find_webview(label)) origin = record->window_origin;
    finish_with(request, bridge::serve_app_scheme(webkit_uri_scheme_request_get_uri(request),
                                                  runtime.app.assets, origin, runtime.app.config));
}

}  // namespace

void register_bridge_scheme(Runtime& runtime, WebKitWebContext* context, const char* scheme,
                            const std::string& window_origin) {
    // Any scheme other than the bridge's gets the application handler.
    const bool ipc = std::strcmp(scheme, page_names::ipc_scheme) == 0;
    auto handler = std::make_unique<SchemeHandler>(SchemeHandler{&runtime, window_origin});
    // The context takes ownership of the handler and frees it through the destroy callback, so the
    // handler keeps its own copy of the origin.
    webkit_web_context_register_uri_scheme(
        context, scheme, ipc ? guarded<on_ipc_request> : guarded<on_app_request>, handler.release(),
        [](gpointer p) { std::unique_ptr<SchemeHandler> owned(static_cast<SchemeHandler*>(p)); });
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), scheme);
}

}  // namespace morvik::shell
