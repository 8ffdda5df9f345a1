#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "acl/grant.hpp"
#include "common/url.hpp"

namespace morvik::bridge {

// HTTP header map: names compare case-insensitively, values are byte strings,
// order and repeats are kept.
class HeaderMap {
  public:
    void add(std::string name, std::string value);
    // Replaces every entry of that name with one.
    void set(std::string name, std::string value);
    std::optional<std::string_view> get(std::string_view name) const noexcept;
    bool contains(std::string_view name) const noexcept { return get(name).has_value(); }
    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }
    std::size_t size() const noexcept { return entries_.size(); }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

using Bytes = std::string;
// A call body is a JSON value, or raw bytes that commands read whole.
using CallBody = std::variant<nlohmann::json, Bytes>;

struct JsonSuccess {
    std::string json_text;
};
struct BytesSuccess {
    Bytes bytes;
};
struct Failure {
    nlohmann::json value;
};
using Reply = std::variant<JsonSuccess, BytesSuccess, Failure>;

// Delivers one reply by the carrier that brought the call. Used at most once,
// from any thread.
using ReplyRoute = std::function<void(Reply)>;

// What a command answers through. The first answer takes the route; later
// answers are discarded.
class ReplyHandle {
  public:
    explicit ReplyHandle(ReplyRoute route);

    void reply(Reply reply) const;
    void resolve(const nlohmann::json& value) const;  // JSON success, or the serialiser's failure
    void resolve_bytes(Bytes bytes) const;
    void reject(std::string_view message) const;  // failure holding a JSON string
    void reject(const std::string& message) const { reject(std::string_view(message)); }
    void reject(const char* message) const { reject(std::string_view(message)); }
    void reject(nlohmann::json value) const;
    bool answered() const;

  private:
    struct State {
        std::mutex lock;
        std::optional<ReplyRoute> route;
    };
    std::shared_ptr<State> state_;
};

// Who is calling: the web view's label, and its window's label read under the
// window's own lock (the shell supplies that reader).
struct Caller {
    std::string webview_label;
    std::function<std::string()> window_label;
    // Whether the main frame's committed document, as the shell records it,
    // is a local page. A call from any other document is remote, whatever
    // the origin it carries.
    bool in_local_document = true;
};

// The record both carriers produce for the call intake.
struct CallRequest {
    std::string key;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    Url origin;
    CallBody body;
    HeaderMap headers;
    std::string invoke_key;
};

// What a command family receives for one admitted call.
struct CommandCall {
    Caller caller;
    std::string command;  // the command piece of a plugin: key; the whole key otherwise
    CallBody body;
    HeaderMap headers;
    std::vector<acl::GrantEntry> grants;
    ReplyHandle reply;
};

// Named-argument lookup shared by all commands. Failures come back already
// wrapped as "invalid args `KEY` for command `COMMAND`: MESSAGE". An optional
// argument that is absent is null.
Expected<nlohmann::json> argument(const CommandCall& call, std::string_view key,
                                  bool optional = false);

// The same lookup without copying the value (a page may send deep values).
Expected<const nlohmann::json*> argument_ref(const CommandCall& call, std::string_view key,
                                             bool optional = false);

// "invalid args `KEY` for command `COMMAND`: MESSAGE"
std::string invalid_args_message(std::string_view key, std::string_view command,
                                 std::string_view message);

// nlohmann's message without its "[json.exception.<kind>.<id>] " prefix.
std::string json_error_message(const nlohmann::json::exception& error);

// Compact JSON text; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
std::string dump_json(const nlohmann::json& value);

// An argument converted to T; a value that does not convert is refused with
// the JSON reader's message, wrapped like the lookup's own failures.
template <class T>
Expected<T> argument_as(const CommandCall& call, std::string_view key) {
    auto found = argument_ref(call, key);
    if (!found) return Unexpected{std::move(found).error()};
    try {
        return (*found)->template get<T>();
    } catch (const nlohmann::json::exception& e) {
        return Unexpected{invalid_args_message(key, call.command, json_error_message(e))};
    }
}

}  // namespace morvik::bridge
