/*
 * Switches on spell checking for a view's web context once its input method context reports a
 * change of purpose or hints. The signal path and the path without an input method end in the same
 * function, which marks the context and does its work once. Views that share a context thus share
 * one setup.
 */
#include "shell/window_features/spelling.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "window_features/spelling.hpp"

namespace morvik::shell {
namespace {

// Marks a web context whose spell-checking languages are set.
struct LanguagesSet {};

void enable_spell_checking(WebKitWebContext* context) {
    if (state_of<LanguagesSet>(context)) return;
    attach_to(context, std::make_unique<LanguagesSet>());

    std::vector<std::string_view> names;
    for (const char* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
    const auto languages = window_features::spelling_languages(names);
    std::vector<const char*> list;
    // These pointers borrow from `languages`, which must stay alive and unchanged until WebKit has
    // been given the list.
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, list.data());
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

// WebKit tells the input method what kind of text a field takes whenever an
// editable element takes the keyboard.
void on_input_state(GObject*, GParamSpec*, gpointer view) {
    enable_spell_checking(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view)));
}

}  // namespace

void check_spelling_once_typing(WebKitWebView* view) {
    auto* input = webkit_web_view_get_input_method_context(view);
    // With no input method context there is no signal to wait for, so the languages are set at
    // once.
    if (!input) {
        enable_spell_checking(webkit_web_view_get_context(view));
        return;
    }
    for (const char* property : {"notify::input-purpose", "notify::input-hints"})
        g_signal_connect_object(input, property, G_CALLBACK(guarded<on_input_state>), view,
                                G_CONNECT_DEFAULT);
}

}  // namespace morvik::shell
