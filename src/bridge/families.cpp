/*
 * Answers calls to the built-in command families. The registry finds a family by name and hands it
 * the call; eight of the families reject each command they know as unavailable, and the channel
 * family replies with a body taken from the channel store. Known command names are read from the
 * catalogue once, while the registry is being built. The registry owns its families, but they hold
 * the channel store and the task runner by reference, so both must outlive it.
 */
#include "bridge/families.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "acl/dispatch.hpp"
#include "bridge/channel_store.hpp"
#include "bridge/header_number.hpp"
#include "common/page_names.hpp"

namespace morvik::bridge {
namespace {

// A built-in family whose commands are known by name but not yet carried out
// in this build: a known command is answered with a failure that says so.
class BuiltinFamily final : public Family {
  public:
    BuiltinFamily(std::string name, std::set<std::string, std::less<>> commands,
                  std::set<std::string, std::less<>> task_commands, TaskRunner& tasks)
        : name_(std::move(name)),
          commands_(std::move(commands)),
          task_commands_(std::move(task_commands)),
          tasks_(tasks) {}

    std::string_view name() const noexcept override { return name_; }

    // An unknown command returns false without touching the reply handle, which leaves the caller
    // free to send the one answer.
    bool handle(CommandCall& call) override {
        if (!commands_.contains(call.command)) return false;
        std::string message = "command `";
        message.append(call.command)
            .append("` of plugin `")
            .append(name_)
            .append("` is not available in this build");
        if (task_commands_.contains(call.command)) {
            // The task owns a copy of the reply handle and the message itself, because `call` is
            // only a reference and may be gone when the task runs.
            tasks_.spawn(
                [reply = call.reply, message = std::move(message)] { reply.reject(message); });
        } else {
            call.reply.reject(message);
        }
        return true;
    }

  private:
    std::string name_;
    std::set<std::string, std::less<>> commands_;
    std::set<std::string, std::less<>> task_commands_;
    TaskRunner& tasks_;
};

// The family of the channel-fetch command: hands the page a reply body that
// was kept back from a script.
class ChannelFamily final : public Family {
  public:
    explicit ChannelFamily(ChannelStore& channels) : channels_(channels) {}

    std::string_view name() const noexcept override { return page_names::channel_family; }

    // The id comes from a header, not from the body. An absent header and one that does not parse
    // as a number get the same rejection; both count as handled.
    bool handle(CommandCall& call) override {
        if (call.command != "fetch") return false;
        const auto header = call.headers.get(page_names::channel_id_header);
        const auto id = header ? parse_decimal_u32(*header) : std::nullopt;
        if (!id) {
            call.reply.reject("missing channel id header");
            return true;
        }
        auto body = channels_.take(*id);
        if (!body) {
            call.reply.reject("data not found");
        } else {
            // The stored body is either JSON or bytes; the generic lambda picks the reply overload
            // for the one it holds and moves the content out.
            std::visit([&](auto& reply) { call.reply.reply(std::move(reply)); }, *body);
        }
        return true;
    }

  private:
    ChannelStore& channels_;
};

// Every command name of the family's manifest, allowed or denied.
std::set<std::string, std::less<>> catalogue_commands(const acl::Catalogue& catalogue,
                                                      std::string_view family) {
    std::set<std::string, std::less<>> commands;
    // The family `path` is looked up as `core:path`. Without a manifest the set stays empty, so
    // the family then knows no command at all.
    const auto manifest = catalogue.find("core:" + std::string(family));
    if (manifest == catalogue.end()) return commands;
    for (const auto& [name, permission] : manifest->second.permissions) {
        commands.insert(permission.allowed_commands.begin(), permission.allowed_commands.end());
        // Denied names are kept too, because this set only says which commands exist; the access
        // decision is made in Intake before the call gets here.
        commands.insert(permission.denied_commands.begin(), permission.denied_commands.end());
    }
    return commands;
}

struct FamilyRow {
    std::string_view name;
    // Commands that read files or decode data, which run off the GUI thread;
    // separated by spaces.
    std::string_view task_commands;
};

std::set<std::string, std::less<>> split_words(std::string_view words) {
    std::set<std::string, std::less<>> out;
    while (!words.empty()) {
        const auto space = words.find(' ');
        out.emplace(words.substr(0, space));
        // The last word has no space after it, so find gives npos and the whole rest is removed,
        // which ends the loop. Words must be parted by exactly one space, or an empty name gets
        // into the set.
        words.remove_prefix(space == std::string_view::npos ? words.size() : space + 1);
    }
    return out;
}

}  // namespace

// Names are not compared here, and dispatch takes the first match, so a second family of the same
// name would never be reached.
void FamilyRegistry::add(std::unique_ptr<Family> family) {
    families_.push_back(std::move(family));
}

bool FamilyRegistry::dispatch(std::string_view family, CommandCall& call) {
    const auto found = std::find_if(families_.begin(), families_.end(),
                                    [&](const auto& f) { return f->name() == family; });
    if (found == families_.end()) {
        call.reply.reject(acl::plugin_not_found_message(family));
        return true;
    }
    return (*found)->handle(call);
}

// The views point into the families, not into copies, so they must not be used after the registry
// is gone.
std::vector<std::string_view> FamilyRegistry::names() const {
    std::vector<std::string_view> names;
    names.reserve(families_.size());
    for (const auto& family : families_) names.push_back(family->name());
    return names;
}

FamilyRegistry make_builtin_families(const acl::Catalogue& catalogue, ChannelStore& channels,
                                     TaskRunner& tasks) {
    // An empty second field means that every command of the family is answered on the calling
    // thread.
    const std::array<FamilyRow, 8> rows{{
        {"path", ""},
        {"event", ""},
        {"window", ""},
        {"webview", ""},
        {"app", ""},
        {"resources", ""},
        {"image", "from_bytes from_path"},
        {"menu", ""},
    }};
    FamilyRegistry registry;
    for (const auto& row : rows) {
        registry.add(std::make_unique<BuiltinFamily>(std::string(row.name),
                                                     catalogue_commands(catalogue, row.name),
                                                     split_words(row.task_commands), tasks));
    }
    registry.add(std::make_unique<ChannelFamily>(channels));
    return registry;
}

}  // namespace morvik::bridge
