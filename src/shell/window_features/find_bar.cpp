/*
 * Puts a find strip over a web view and drives WebKit's find controller from it. Typing starts a
 * count and a search; WebKit answers later through signals, and the handlers feed those answers
 * into the bar's matches, from which the label, the error look and the buttons are redrawn. The
 * state sits in a struct attached to the view: signal handlers get it as their data pointer, the
 * public functions look it up by view. connect_find_bar has to come first, as the other public
 * functions do nothing, or return false, when the lookup gives null.
 */
#include "shell/window_features/find_bar.hpp"

#include <memory>
#include <string>

#include "i18n/translate.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/icon_button.hpp"
#include "shell/common/page_overlay.hpp"
#include "shell/common/top_bar.hpp"
#include "window_features/find_matches.hpp"

namespace morvik::shell {
namespace {

// The count and the search share these options, so that the number shown fits the matches the
// search steps through.
constexpr auto search_options = static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE) |
                                static_cast<guint32>(WEBKIT_FIND_OPTIONS_WRAP_AROUND);

// Frees none of what it points to: the widgets belong to their containers, the controller to the
// view.
struct FindBar {
    WebKitWebView* view = nullptr;
    WebKitFindController* controller = nullptr;
    GtkWidget* bar = nullptr;
    GtkWidget* entry = nullptr;
    GtkWidget* status = nullptr;
    GtkWidget* previous = nullptr;
    GtkWidget* next = nullptr;
    window_features::FindMatches matches;
    // The text last searched for. close() leaves it in place, so Enter in a reopened bar can
    // search it again.
    std::string text;
};

FindBar* find_bar_of(WebKitWebView* view) {
    return state_of<FindBar>(view);
}

// Has to follow a change of `matches`, since the label, the error look and the buttons do not
// update by themselves.
void show_status(FindBar& f) {
    gtk_label_set_text(GTK_LABEL(f.status), f.matches.status().c_str());
    auto* style = gtk_widget_get_style_context(f.entry);
    if (f.matches.failed())
        gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
    else
        gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
    const bool movable = f.matches.count() > 0;
    gtk_widget_set_sensitive(f.previous, movable);
    gtk_widget_set_sensitive(f.next, movable);
}

// Reads the entry afresh. An emptied entry ends the search, which also takes WebKit's highlights
// off the page.
void search(FindBar& f) {
    f.text = gtk_entry_get_text(GTK_ENTRY(f.entry));
    if (f.text.empty()) {
        f.matches.clear();
        webkit_find_controller_search_finish(f.controller);
    } else {
        // Set before WebKit is asked: its answers come later, through on_counted_matches and
        // on_failed_to_find, and replace this state.
        f.matches.searching();
        // Two requests, as they answer different questions: this one reports the total, while the
        // search below marks and selects a match in the page and reports a miss. G_MAXUINT leaves
        // the count without a practical limit.
        webkit_find_controller_count_matches(f.controller, f.text.c_str(), search_options,
                                             G_MAXUINT);
        webkit_find_controller_search(f.controller, f.text.c_str(), search_options, G_MAXUINT);
    }
    show_status(f);
}

// Whether the bar's text is being searched for; false once the bar closed.
bool searching(const FindBar& f) {
    // A failed search counts as well, so Enter on a text without matches steps instead of starting
    // over.
    return f.matches.count() > 0 || f.matches.failed();
}

void go_next(FindBar& f) {
    if (f.text.empty()) return;
    if (!searching(f)) return search(f);
    // WebKit moves the selection in the page, `matches` the number in the label. The two calls
    // belong together; without one, "2 of 5" would no longer name the match shown.
    webkit_find_controller_search_next(f.controller);
    f.matches.next();
    show_status(f);
}

void go_previous(FindBar& f) {
    if (f.text.empty()) return;
    // With the matches cleared there is no place to step back from, so the first press starts a
    // new search.
    if (!searching(f)) return search(f);
    webkit_find_controller_search_previous(f.controller);
    f.matches.previous();
    show_status(f);
}

void focus_entry(FindBar& f) {
    gtk_widget_grab_focus(f.entry);
    // An end of -1 means the end of the text, so all of it is selected.
    gtk_editable_select_region(GTK_EDITABLE(f.entry), 0, -1);
}

// Reopened, the bar shows its last text selected, so that typing replaces
// it; that text is searched again on Enter. (Searching at once would select
// the match in the page, and the entry loses its selection to it.)
void open(FindBar& f) {
    if (gtk_widget_get_visible(f.bar)) return focus_entry(f);
    // The entry takes the keyboard once it is on screen: see on_entry_mapped.
    gtk_widget_show(f.bar);
}

bool close(FindBar& f) {
    if (!gtk_widget_get_visible(f.bar)) return false;
    // Hidden first: the signal handlers check visibility, so an answer still under way cannot
    // bring a count or the error look back.
    gtk_widget_hide(f.bar);
    webkit_find_controller_search_finish(f.controller);
    f.matches.clear();
    show_status(f);
    gtk_widget_grab_focus(GTK_WIDGET(f.view));
    return true;
}

FindBar& bar_of(gpointer data) {
    return *static_cast<FindBar*>(data);
}

// A text selected before the entry is on screen does not stay selected.
void on_entry_mapped(GtkWidget*, gpointer data) {
    focus_entry(bar_of(data));
}

// GTK emits search-changed a short moment after the last edit, so quick typing leads to one
// search, not one per letter.
void on_search_changed(GtkSearchEntry*, gpointer data) {
    search(bar_of(data));
}
void on_entry_next(GtkWidget*, gpointer data) {
    go_next(bar_of(data));
}
void on_entry_previous(GtkWidget*, gpointer data) {
    go_previous(bar_of(data));
}
void on_stop_search(GtkSearchEntry*, gpointer data) {
    close(bar_of(data));
}
void on_close_clicked(GtkButton*, gpointer data) {
    close(bar_of(data));
}

// A count that comes after the bar closed belongs to no search any more.
void on_counted_matches(WebKitFindController*, guint count, gpointer data) {
    auto& f = bar_of(data);
    if (!gtk_widget_get_visible(f.bar)) return;
    f.matches.counted(count);
    show_status(f);
}

void on_failed_to_find(WebKitFindController*, gpointer data) {
    auto& f = bar_of(data);
    // As with a late count: a miss reported after closing would leave the error look on a bar that
    // is opened again.
    if (!gtk_widget_get_visible(f.bar)) return;
    f.matches.not_found();
    show_status(f);
}

GtkWidget* move_button(const char* icon, const char* name) {
    auto* button = icon_button(icon, name);
    // Tab reaches it; a click leaves the keyboard in the entry.
    gtk_widget_set_focus_on_click(button, FALSE);
    return button;
}

}  // namespace

void connect_find_bar(WebKitWebView* view) {
    // The view's attached state takes the struct over; `f` stays a plain pointer, handed to the
    // handlers below.
    auto* f = attach_to(view, std::make_unique<FindBar>());
    f->view = view;
    f->controller = webkit_web_view_get_find_controller(view);

    // A strip across the top of the page, its search at the right end, as
    // find bars of browsers are.
    f->bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    style_as_top_strip(f->bar);
    auto* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(row), 6);
    gtk_widget_set_halign(row, GTK_ALIGN_END);
    gtk_widget_set_hexpand(row, TRUE);
    gtk_container_add(GTK_CONTAINER(f->bar), row);

    f->entry = gtk_search_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(f->entry), _("Find in page"));
    gtk_entry_set_width_chars(GTK_ENTRY(f->entry), 24);
    f->status = gtk_label_new("");
    // Nine characters are the length of "not found", so the buttons stay put when the label
    // changes from the shorter "2 of 5".
    gtk_label_set_width_chars(GTK_LABEL(f->status), 9);
    gtk_style_context_add_class(gtk_widget_get_style_context(f->status), GTK_STYLE_CLASS_DIM_LABEL);
    f->previous = move_button("go-up-symbolic", _("Previous match"));
    f->next = move_button("go-down-symbolic", _("Next match"));
    auto* closer = close_button();
    for (GtkWidget* child : {f->entry, f->status, f->previous, f->next, closer})
        gtk_box_pack_start(GTK_BOX(row), child, FALSE, FALSE, 0);
    add_closable_top_bar(GTK_WIDGET(view), f->bar, closer);
    show_status(*f);

    g_signal_connect(f->entry, "map", G_CALLBACK(guarded<on_entry_mapped>), f);
    g_signal_connect(f->entry, "search-changed", G_CALLBACK(guarded<on_search_changed>), f);
    g_signal_connect(f->entry, "activate", G_CALLBACK(guarded<on_entry_next>), f);
    g_signal_connect(f->entry, "next-match", G_CALLBACK(guarded<on_entry_next>), f);
    g_signal_connect(f->entry, "previous-match", G_CALLBACK(guarded<on_entry_previous>), f);
    g_signal_connect(f->entry, "stop-search", G_CALLBACK(guarded<on_stop_search>), f);
    // The buttons share the entry's handlers, which take any GtkWidget and ignore it.
    g_signal_connect(f->next, "clicked", G_CALLBACK(guarded<on_entry_next>), f);
    g_signal_connect(f->previous, "clicked", G_CALLBACK(guarded<on_entry_previous>), f);
    g_signal_connect(closer, "clicked", G_CALLBACK(guarded<on_close_clicked>), f);
    g_signal_connect(f->controller, "counted-matches", G_CALLBACK(guarded<on_counted_matches>), f);
    g_signal_connect(f->controller, "failed-to-find-text", G_CALLBACK(guarded<on_failed_to_find>),
                     f);
}

void open_find_bar(WebKitWebView* view) {
    if (auto* f = find_bar_of(view)) open(*f);
}

void find_next(WebKitWebView* view) {
    auto* f = find_bar_of(view);
    if (!f) return;
    // A closed bar is just opened, even when it has a text. After closing, the first call opens
    // it, the second searches the kept text, and once matches are counted further calls step
    // through them.
    if (f->text.empty() || !gtk_widget_get_visible(f->bar)) return open(*f);
    go_next(*f);
}

void find_previous(WebKitWebView* view) {
    auto* f = find_bar_of(view);
    if (!f) return;
    if (f->text.empty() || !gtk_widget_get_visible(f->bar)) return open(*f);
    go_previous(*f);
}

bool find_bar_open(WebKitWebView* view) {
    auto* f = find_bar_of(view);
    return f && gtk_widget_get_visible(f->bar);
}

bool close_find_bar(WebKitWebView* view) {
    auto* f = find_bar_of(view);
    // False both for a view without a bar and for a bar already hidden.
    return f && close(*f);
}

}  // namespace morvik::shell
