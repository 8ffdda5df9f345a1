/*
 * Holds what a command needs from one call: its headers, its named arguments and the way to
 * answer. Arguments are looked up in the call body, and a failed lookup comes back as text already
 * wrapped with the key and the command. Answers go through a handle whose copies share one locked
 * state: whichever replies first takes the route, and later replies find none and are dropped.
 */
#include "bridge/call.hpp"

#include <algorithm>

namespace morvik::bridge {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
               };
               return lower(x) == lower(y);
           });
}

}  // namespace

void HeaderMap::add(std::string name, std::string value) {
    entries_.emplace_back(std::move(name), std::move(value));
}

void HeaderMap::set(std::string name, std::string value) {
    // Old entries go first and the new one lands at the end: A:1, B:2 after set("a", "3") is B:2,
    // a:3.
    std::erase_if(entries_,
                  [&](const auto& e) { return equal_ignoring_ascii_case(e.first, name); });
    entries_.emplace_back(std::move(name), std::move(value));
}

// For a repeated name the entry added first wins. The view points into that entry, so it must not
// be kept across a change to the map.
std::optional<std::string_view> HeaderMap::get(std::string_view name) const noexcept {
    for (const auto& [key, value] : entries_) {
        if (equal_ignoring_ascii_case(key, name)) return std::string_view(value);
    }
    return std::nullopt;
}

std::string json_error_message(const nlohmann::json::exception& error) {
    // nlohmann prefixes every message with "[json.exception.<kind>.<id>] ".
    std::string_view text = error.what();
    if (text.starts_with("[json.exception.")) {
        // "[json.exception.type_error.302] text" is cut after the first "] " and leaves "text".
        const auto end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

std::string dump_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string invalid_args_message(std::string_view key, std::string_view command,
                                 std::string_view message) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(message);
    return text;
}

ReplyHandle::ReplyHandle(ReplyRoute route) : state_(std::make_shared<State>()) {
    state_->route = std::move(route);
}

void ReplyHandle::reply(Reply reply) const {
    std::optional<ReplyRoute> route;
    {
        std::lock_guard guard(state_->lock);
        // Emptying the shared slot under the lock means that of two threads replying at once, just
        // one gets the route.
        route.swap(state_->route);
    }
    // Called outside the lock: the route may take other locks or answer slowly.
    if (route && *route) (*route)(std::move(reply));
}

void ReplyHandle::resolve(const nlohmann::json& value) const {
    std::string text;
    try {
        // Unlike dump_json, this dump throws on invalid UTF-8; the call is then rejected instead
        // of sending altered text.
        text = value.dump();
    } catch (const nlohmann::json::exception& e) {
        reject(json_error_message(e));
        return;
    }
    reply(JsonSuccess{std::move(text)});
}

void ReplyHandle::resolve_bytes(Bytes bytes) const {
    reply(BytesSuccess{std::move(bytes)});
}

void ReplyHandle::reject(std::string_view message) const {
    reply(Failure{nlohmann::json(std::string(message))});
}

void ReplyHandle::reject(nlohmann::json value) const {
    reply(Failure{std::move(value)});
}

// True once a reply has taken the route, which may be before its delivery has finished.
bool ReplyHandle::answered() const {
    std::lock_guard guard(state_->lock);
    return !state_->route.has_value();
}

Expected<const nlohmann::json*> argument_ref(const CommandCall& call, std::string_view key,
                                             bool optional) {
    // Static, so that the pointer returned for an absent optional argument stays valid.
    static const nlohmann::json absent;
    const auto* body = std::get_if<nlohmann::json>(&call.body);
    // A bytes body is refused even when the argument is optional.
    if (body == nullptr) {
        std::string message = "command ";
        message.append(call.command)
            .append(" expected a value for key ")
            .append(key)
            .append(" but the IPC call used a bytes payload");
        return Unexpected{invalid_args_message(key, call.command, message)};
    }
    // A body that is not an object, such as an array, counts as lacking the key. A key present
    // with null counts as found.
    if (body->is_object()) {
        const auto found = body->find(key);
        // Points into call.body, so the result must not outlive the call.
        if (found != body->end()) return &*found;
    }
    if (optional) return &absent;
    std::string message = "command ";
    message.append(call.command).append(" missing required key ").append(key);
    return Unexpected{invalid_args_message(key, call.command, message)};
}

Expected<nlohmann::json> argument(const CommandCall& call, std::string_view key, bool optional) {
    auto found = argument_ref(call, key, optional);
    if (!found) return Unexpected{std::move(found).error()};
    return **found;
}

}  // namespace morvik::bridge
