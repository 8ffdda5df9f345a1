/*
 * Keeps a window's notices in a list and draws them as rows of a strip. A change goes to the list
 * first, then show_rows throws the old rows away and builds new ones from it. Each Dismiss button
 * carries the index of its row, which on_dismiss reads back to know what to drop. The bar hangs on
 * its web view as attached state, where show_notice and withdraw_notice look it up.
 */
#include "shell/notices/notice_bar.hpp"

#include <memory>

#include "shell/common/c_callback.hpp"
#include "shell/common/icon_button.hpp"

namespace morvik::shell {
namespace {

// Rows shown at once; more only count.
constexpr std::size_t most_rows = 3;
// What the Dismiss button of the row that counts the others carries.
constexpr int others_row = -1;

// Which row a Dismiss button is of.
struct NoticeRow {
    // Position in notices_.shown() when the row was built, or others_row.
    int index;
};

}  // namespace

NoticeBar::NoticeBar(GtkBox* window_box) : notices_(most_rows) {
    list_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(bar_.box(), list_, FALSE, FALSE, 0);
    bar_.pack_at_end(window_box);
}

void NoticeBar::on_dismiss(GtkButton* button, gpointer self) {
    auto& bar = *static_cast<NoticeBar*>(self);
    const auto* of = state_of<NoticeRow>(button);
    if (!of) return;
    const int row = of->index;
    // Tested before the cast below: -1 turned into a size_t would be a huge index.
    if (row == others_row)
        bar.notices_.dismiss_others();
    else
        bar.notices_.dismiss(static_cast<std::size_t>(row));
    // The indexes hold only until the list changes, so the rows are rebuilt at once. That destroys
    // the clicked button too: use neither `button` nor `of` after this.
    bar.show_rows();
}

void NoticeBar::add(const std::string& text) {
    notices_.add(text);
    show_rows();
}

void NoticeBar::withdraw(const std::string& text) {
    notices_.withdraw(text);
    show_rows();
}

void NoticeBar::show_rows() {
    if (bar_.gone()) return;
    // A handful of rows at most: they are made again each time.
    GList* old = gtk_container_get_children(GTK_CONTAINER(list_));
    // GTK hands out a copy of its child list, so destroying rows does not disturb the walk; the
    // copy itself is freed after it.
    for (GList* row = old; row; row = row->next) gtk_widget_destroy(GTK_WIDGET(row->data));
    g_list_free(old);

    auto add_row = [this](const std::string& text, int index) {
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
        gtk_widget_set_margin_start(row, 12);
        gtk_widget_set_margin_end(row, 6);
        gtk_widget_set_margin_top(row, 4);
        gtk_widget_set_margin_bottom(row, 4);
        GtkWidget* label = gtk_label_new(text.c_str());
        // An ellipsized label asks for little width, so a long notice is cut at its end instead of
        // widening the window.
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
        gtk_widget_set_hexpand(label, TRUE);
        gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
        GtkWidget* button = dismiss_button();
        gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
        attach_to(button, std::make_unique<NoticeRow>(NoticeRow{index}));
        g_signal_connect(button, "clicked", G_CALLBACK(guarded<on_dismiss>), this);
        gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(list_), row, FALSE, FALSE, 0);
        gtk_widget_show_all(row);
    };
    const auto& shown = notices_.shown();
    for (std::size_t i = 0; i < shown.size(); ++i)
        add_row(notices::row_text(shown[i]), static_cast<int>(i));
    // With two rows shown, their buttons carry 0 and 1; this one carries -1, which no position can
    // equal.
    if (notices_.others()) add_row(notices::others_text(notices_.others()), others_row);

    if (shown.empty() && !notices_.others())
        gtk_widget_hide(bar_.get());
    else
        gtk_widget_show(bar_.get());
}

void attach_notice_bar(WebKitWebView* view, GtkBox* window_box) {
    attach_to(view, std::make_unique<NoticeBar>(window_box));
}

void show_notice(WebKitWebView* view, const std::string& text) {
    if (auto* bar = state_of<NoticeBar>(view)) bar->add(text);
}

void withdraw_notice(WebKitWebView* view, const std::string& text) {
    if (auto* bar = state_of<NoticeBar>(view)) bar->withdraw(text);
}

}  // namespace morvik::shell
