#include "bridge/intake.hpp"

#include <utility>
#include <variant>

#include "acl/dispatch.hpp"

namespace morvik::bridge {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The command as the mismatch line shows it: a page chooses this text, so it is
// cut short and every byte that a terminal could act on is written as \xNN.
std::string printable_command(std::string_view command) {
    constexpr std::size_t shown = 64;
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : command.substr(0, shown)) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && c != '\\' && c != '`') {
            out.push_back(c);
        } else {
            out.append("\\x");
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 0x0F]);
        }
    }
    if (command.size() > shown) out.append("...");
    return out;
}

}  // namespace

Intake::Intake(const acl::SharedAuthority& authority, FamilyRegistry& families,
               IntakeSettings settings, std::function<void(std::string_view)> report_key_mismatch)
    : authority_(authority),
      families_(families),
      settings_(std::move(settings)),
      report_key_mismatch_(std::move(report_key_mismatch)) {}

bool Intake::check_invoke_key(std::string_view presented, std::string_view command) const {
    // Every byte of the process's key is looked at whatever the presented text
    // holds, so the time taken tells a page nothing about how much it got right.
    const std::string_view expected = settings_.invoke_key;
    unsigned difference = presented.size() == expected.size() ? 0U : 1U;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto want = static_cast<unsigned char>(expected[i]);
        const auto got = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0U;
        difference |= want ^ got;
    }
    if (difference == 0) return true;

    if (report_key_mismatch_) {
        std::string line = "invoke key mismatch: the call to `";
        line.append(printable_command(command))
            .append("` presented a wrong invoke key and was dropped");
        report_key_mismatch_(line);
    }
    return false;
}

void Intake::handle(CallRequest request, Caller caller, ReplyRoute route) {
    const acl::CallOrigin origin =
        caller.in_local_document
            ? acl::classify_origin(request.origin, settings_.app_url, settings_.app_schemes)
            : acl::CallOrigin(acl::RemoteOrigin{request.origin});
    if (!check_invoke_key(request.invoke_key, request.key)) return;

    const ReplyHandle reply(std::move(route));
    auto decision =
        acl::dispatch(authority_, request.key, caller.window_label, caller.webview_label, origin);
    std::visit(Overloaded{
                   [&](acl::Refuse& refuse) { reply.reject(refuse.message); },
                   [&](acl::ToFamily& to_family) {
                       CommandCall call{std::move(caller),           std::move(to_family.command),
                                        std::move(request.body),     std::move(request.headers),
                                        std::move(to_family.grants), reply};
                       if (!families_.dispatch(to_family.family, call)) {
                           reply.reject(acl::command_not_found_message(call.command));
                       }
                   },
                   // The application registers no commands of its own.
                   [&](acl::ToAppHandler& to_app) {
                       reply.reject(acl::command_not_found_message(to_app.key));
                   },
               },
               decision);
}

}  // namespace morvik::bridge
