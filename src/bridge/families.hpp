#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acl/catalogue.hpp"
#include "bridge/call.hpp"

namespace morvik::bridge {

class ChannelStore;

// A built-in command family: takes the calls whose key names it.
class Family {
  public:
    virtual ~Family() = default;
    virtual std::string_view name() const noexcept = 0;
    // False when the family does not know the command (the intake then answers
    // "Command <name> not found"); true once the call is taken, answered now or
    // later through its reply handle.
    virtual bool handle(CommandCall& call) = 0;
};

class FamilyRegistry {
  public:
    void add(std::unique_ptr<Family> family);
    // Hands the call to the family of that name. An unknown family is answered
    // here, "plugin <family> not found", and counts as handled.
    bool dispatch(std::string_view family, CommandCall& call);
    // Names in registration order.
    std::vector<std::string_view> names() const;

  private:
    std::vector<std::unique_ptr<Family>> families_;
};

// Runs work off the GUI thread (commands that run as tasks).
class TaskRunner {
  public:
    virtual ~TaskRunner() = default;
    virtual void spawn(std::function<void()> task) = 0;
};

// path, event, window, webview, app, resources, image, menu, then the channel
// family; there is no tray family. Each knows its command names from the
// catalogue.
FamilyRegistry make_builtin_families(const acl::Catalogue& catalogue, ChannelStore& channels,
                                     TaskRunner& tasks);

}  // namespace morvik::bridge
