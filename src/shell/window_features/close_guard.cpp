/*
 * Holds a window's close back until running downloads and the page's beforeunload handler allow
 * it. A CloseGuard state machine takes each event (close request, dialog answer, timeout, page
 * gone) and returns CloseSteps, which apply() carries out on the GTK dialogs, the timer and
 * WebKit. The state is one Guard attached to the window, so connect_close_guard has to run before
 * close_when_page_lets can hold anything back; without a Guard the window closes at once.
 */
#include "shell/window_features/close_guard.hpp"

#include <memory>
#include <string>
#include <utility>

#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/timeout.hpp"
#include "shell/common/window_page.hpp"
#include "window_features/close_guard.hpp"

namespace morvik::shell {
namespace {

// GTK's predefined response ids are negative, so these positive ones cannot collide with them.
constexpr int leave_response = 1;
constexpr int stay_response = 2;
constexpr int cancel_downloads_response = 3;

// One window's close in progress. `leave` is set by a close request and emptied when the close is
// posted; `dialog`, `prompt` and `download_question` are null while nothing is being asked. Signal
// handlers hold its address, so it must not move.
struct Guard {
    GtkWindow* window = nullptr;
    EventLoop* loop = nullptr;
    window_features::CloseGuard state;
    std::function<void()> leave;
    CloseDownloads downloads;
    Timeout wait;
    // The page's beforeunload question, held while the prompt is up.
    WebKitScriptDialog* dialog = nullptr;
    GtkWidget* prompt = nullptr;
    GtkWidget* download_question = nullptr;

    // An empty `running` callback counts as no download running.
    bool download_running() const { return downloads.running && downloads.running(); }

    Guard() = default;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    // A dialog still held here was never answered, as apply() clears the field when it answers;
    // only the reference is dropped.
    ~Guard() {
        if (dialog) webkit_script_dialog_unref(dialog);
    }
};

Guard* guard_of(GtkWindow* window) {
    return state_of<Guard>(window);
}

// Declared early because the dialogs' response handlers call it, while it builds the dialogs that
// connect them.
void apply(Guard& g, const window_features::CloseSteps& steps);

void on_prompt_response(GtkDialog*, int response, gpointer data) {
    auto& g = *static_cast<Guard*>(data);
    // Anything but the leave button means staying: Esc arrives as GTK_RESPONSE_DELETE_EVENT, -4,
    // which is not 1, so user_stays() runs.
    apply(g, response == leave_response ? g.state.user_leaves() : g.state.user_stays());
}

void on_download_question_response(GtkDialog*, int response, gpointer data) {
    auto& g = *static_cast<Guard*>(data);
    // As with the leave prompt, a dismissed dialog takes the harmless branch and keeps the
    // downloads. Cancelling also tells the state whether a page is left, since the page may have
    // closed while the question was up.
    apply(g, response == cancel_downloads_response
                 ? g.state.user_cancels_downloads(window_page(g.window) != nullptr)
                 : g.state.user_keeps_downloads());
}

GtkWidget* download_question(Guard& g) {
    const std::string question(window_features::download_running_question());
    auto* dialog = gtk_message_dialog_new(
        g.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), window_features::stay_button(), stay_response);
    auto* cancel = gtk_dialog_add_button(
        GTK_DIALOG(dialog), window_features::cancel_download_button(), cancel_downloads_response);
    gtk_style_context_add_class(gtk_widget_get_style_context(cancel),
                                GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
    // Staying loses nothing, so it is what Enter and Esc choose.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), stay_response);
    gtk_window_set_title(GTK_WINDOW(dialog), question.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(guarded<on_download_question_response>), &g);
    return dialog;
}

GtkWidget* leave_prompt(Guard& g) {
    const char* title = gtk_window_get_title(g.window);
    const auto question = window_features::leave_question(title ? title : "");
    // The question contains the window's title, so it goes through "%s"; a title such as "50%
    // done" would otherwise be read as a format.
    auto* prompt = gtk_message_dialog_new(
        g.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(prompt), "%s",
                                             window_features::leave_detail());
    gtk_dialog_add_button(GTK_DIALOG(prompt), window_features::stay_button(), stay_response);
    auto* leave =
        gtk_dialog_add_button(GTK_DIALOG(prompt), window_features::leave_button(), leave_response);
    gtk_style_context_add_class(gtk_widget_get_style_context(leave),
                                GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
    // Staying loses nothing, so it is what Enter and Esc choose.
    gtk_dialog_set_default_response(GTK_DIALOG(prompt), stay_response);
    gtk_window_set_title(GTK_WINDOW(prompt), question.c_str());
    g_signal_connect(prompt, "response", G_CALLBACK(guarded<on_prompt_response>), &g);
    return prompt;
}

// Runs the steps in a fixed order: the old question goes before a new one is shown, the page is
// answered before it can be prompted again, and asking the page and closing come last. Steps whose
// dialog or callback is absent are skipped. Calls can nest, as a step may set off a signal that
// leads back here.
void apply(Guard& g, const window_features::CloseSteps& steps) {
    // The field is cleared before the widget is destroyed, so nothing reached from the destruction
    // finds the old pointer.
    if (steps.hide_download_question && g.download_question)
        gtk_widget_destroy(std::exchange(g.download_question, nullptr));
    if (steps.cancel_downloads && g.downloads.cancel) g.downloads.cancel();
    if (steps.show_download_question) {
        g.download_question = download_question(g);
        gtk_widget_show_all(g.download_question);
    }
    if (steps.present_download_question && g.download_question)
        gtk_window_present(GTK_WINDOW(g.download_question));
    if (steps.cancel_timer) g.wait.stop();
    if (steps.hide_prompt && g.prompt) gtk_widget_destroy(std::exchange(g.prompt, nullptr));
    // Hiding the prompt without an answer still has to settle the page's question, so a missing
    // answer_page counts as false: the page stays. Clearing g.dialog first means the question is
    // answered and unreferenced once.
    if (steps.hide_prompt || steps.answer_page) {
        if (auto* dialog = std::exchange(g.dialog, nullptr)) {
            webkit_script_dialog_confirm_set_confirmed(dialog, steps.answer_page.value_or(false));
            webkit_script_dialog_close(dialog);
            webkit_script_dialog_unref(dialog);
        }
    }
    if (steps.show_prompt) {
        g.prompt = leave_prompt(g);
        gtk_widget_show_all(g.prompt);
    }
    if (steps.present_prompt && g.prompt) gtk_window_present(GTK_WINDOW(g.prompt));
    // Started before the page is asked: if the page goes at once, the nested apply() can already
    // stop this timer.
    if (steps.start_timer) {
        g.wait.start(window_features::page_answer_wait, [&g] { apply(g, g.state.timed_out()); });
    }
    // Last but for the close itself: the page may let the window go at once,
    // from inside this call.
    if (steps.ask_page) {
        if (auto* view = window_page(g.window)) webkit_web_view_try_close(view);
    }
    // Posted to the loop, because `leave` may destroy the window and the Guard attached to it
    // while this call still uses them. Emptying it keeps a second close_window step from running
    // it twice.
    if (steps.close_window && g.leave) g.loop->post(std::exchange(g.leave, nullptr));
}

// The page asks the user whether to leave. Only a question asked while the
// window closes is Morvik's; one asked as the page navigates stays WebKit's.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto& g = *static_cast<Guard*>(data);
    if (webkit_script_dialog_get_dialog_type(dialog) !=
            WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ||
        !g.state.closing())
        return FALSE;
    // If the state wants no prompt, the question is left to WebKit and the returned steps are not
    // run.
    const auto steps = g.state.page_asks();
    if (!steps.show_prompt) return FALSE;
    // The reference keeps the question alive after this handler returns TRUE; WebKit then waits
    // until apply() closes the dialog with the user's answer.
    g.dialog = webkit_script_dialog_ref(dialog);
    apply(g, steps);
    return TRUE;
}

// The page let the window go (WebKit asks for the web view to be closed once
// the beforeunload handler allows it, and the web view is destroyed then), or
// it went away by itself.
void on_view_destroy(GtkWidget*, gpointer data) {
    auto& g = *static_cast<Guard*>(data);
    apply(g, g.state.page_closed());
}

}  // namespace

void connect_close_guard(GtkWindow* window, WebKitWebView* view, EventLoop& loop,
                         CloseDownloads downloads) {
    // Attached to the window, not the view, so the Guard outlasts a page that closes itself and a
    // later close request still finds it.
    auto* g = attach_to(window, std::make_unique<Guard>());
    g->window = window;
    g->loop = &loop;
    g->downloads = std::move(downloads);
    g_signal_connect(view, "script-dialog", G_CALLBACK(guarded<on_script_dialog>), g);
    g_signal_connect(view, "destroy", G_CALLBACK(guarded<on_view_destroy>), g);
}

void close_when_page_lets(GtkWindow* window, std::function<void()> leave) {
    auto* g = guard_of(window);
    if (!g) {
        leave();
        return;
    }
    // A repeated request replaces the callback of the earlier one, so one close runs one callback.
    g->leave = std::move(leave);
    apply(*g, g->state.close_requested(window_page(window) != nullptr, g->download_running()));
}

}  // namespace morvik::shell
