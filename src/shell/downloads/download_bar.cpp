/*
 * Builds and updates the strip of download rows at the bottom of a window. Each row lives in a
 * std::list, whose elements never move, so the row's address can serve both as the caller's handle
 * and as the data of its button signals. add() makes the widgets, show() fills them from a view
 * and decides which are visible, and remove() ends the row and its handle. The strip is shown or
 * hidden as rows come and go. Once the bar's widgets are gone, the calls that would touch them do
 * nothing, while the rows themselves can still be added and removed.
 */
#include "shell/downloads/download_bar.hpp"

#include <algorithm>
#include <utility>

#include "i18n/translate.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/icon_button.hpp"

namespace morvik::shell {
namespace {

constexpr int name_width_chars = 40;
// The strip's tallest: about five rows, then it scrolls.
constexpr int most_height = 220;

GtkWidget* bold_label() {
    GtkWidget* label = gtk_label_new(nullptr);
    PangoAttrList* attributes = pango_attr_list_new();
    // The list takes ownership of the attribute, so only the list itself is released below, after
    // the label has taken its own reference.
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
    // Cutting in the middle keeps both the start of a long file name and its extension in sight.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), name_width_chars);
    return label;
}

void set_shown(GtkWidget* widget, bool shown) {
    if (shown)
        gtk_widget_show(widget);
    else
        gtk_widget_hide(widget);
}

}  // namespace

DownloadBar::DownloadBar(GtkBox* window_box) {
    GtkBox* bar = bar_.box();
    header_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_margin_end(header_, 6);
    gtk_widget_set_margin_top(header_, 4);
    GtkWidget* clear = gtk_button_new_with_label(_("Clear"));
    gtk_widget_set_tooltip_text(clear, _("Remove the finished downloads from the list"));
    g_signal_connect(clear, "clicked", G_CALLBACK(guarded<on_clear_clicked>), this);
    gtk_box_pack_end(GTK_BOX(header_), clear, FALSE, FALSE, 0);
    gtk_box_pack_start(bar, header_, FALSE, FALSE, 0);
    list_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // The strip asks for the height of its rows up to a limit and scrolls
    // past it; it never asks for a height the window would grow by.
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // With no horizontal scrolling, long texts have to give way by ellipsis, which is why the
    // labels in a row have it set.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    // The natural height of the rows is passed on, capped by the next call: three rows of 44
    // pixels ask for 132, ten would need 440 but get 220 and scroll.
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), most_height);
    gtk_container_add(GTK_CONTAINER(scroller), list_);
    gtk_box_pack_start(bar, scroller, FALSE, FALSE, 0);
    // The group evens out widths only; add() puts each row's button column into it.
    button_column_ = GObjectPtr<GtkSizeGroup>(gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL));
    bar_.pack_at_end(window_box);
    gtk_widget_hide(header_);
    // A gtk_widget_show_all on the window would otherwise reveal the header with nothing to clear.
    // Only set_clearable() shows it.
    gtk_widget_set_no_show_all(header_, TRUE);
}

// The rows' holds end before the strip goes.
DownloadBar::~DownloadBar() = default;

void DownloadBar::on_clear_clicked(GtkButton*, gpointer self) {
    // A copy: clearing may change what the bar holds.
    auto on_clear = static_cast<DownloadBar*>(self)->on_clear_;
    // The handler is empty until set_clear() is called, and calling an empty std::function throws.
    if (on_clear) on_clear();
}

void DownloadBar::set_clear(std::function<void()> on_clear) {
    on_clear_ = std::move(on_clear);
}

void DownloadBar::set_clearable(bool clearable) {
    // The whole header goes with the button, so the strip keeps no blank line above the rows.
    if (!bar_.gone()) set_shown(header_, clearable);
}

void DownloadBar::on_button_clicked(GtkButton* button, gpointer data) {
    auto& row = *static_cast<Row*>(data);
    // Which of the row's buttons it is: its place among them.
    const auto at = std::find(row.buttons.begin(), row.buttons.end(), GTK_WIDGET(button));
    if (at == row.buttons.end()) return;
    // The place is the enum value, as add() filled the array in that order: the third button
    // stands at index 2 and gives Button 2.
    const auto which = static_cast<Button>(at - row.buttons.begin());
    // A copy: the click may remove the row, and the handler with it.
    auto on_click = row.on_click;
    if (on_click) on_click(which);
}

DownloadBar::DownloadBar::Row& DownloadBar::add(std::function<void(Button)> on_click) {
    auto& row = rows_.emplace_back();
    row.on_click = std::move(on_click);
    // The caller still gets a valid row, with null widgets. The other methods check gone() before
    // they use them, and remove() still drops the row.
    if (bar_.gone()) return row;
    row.box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_margin_start(row.box, 12);
    gtk_widget_set_margin_end(row.box, 6);
    gtk_widget_set_margin_top(row.box, 4);
    gtk_widget_set_margin_bottom(row.box, 4);

    GtkWidget* name = bold_label();
    GtkWidget* status = gtk_label_new(nullptr);
    gtk_label_set_ellipsize(GTK_LABEL(status), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(status), 0.0F);
    // The status takes the spare width, which pushes the progress bar and the buttons to the right
    // edge.
    gtk_widget_set_hexpand(status, TRUE);
    GtkWidget* progress = gtk_progress_bar_new();
    gtk_widget_set_valign(progress, GTK_ALIGN_CENTER);
    // At least 160 pixels wide; -1 leaves the height to the theme.
    gtk_widget_set_size_request(progress, 160, -1);
    row.name = GTK_LABEL(name);
    row.status = GTK_LABEL(status);
    row.progress = GTK_PROGRESS_BAR(progress);
    gtk_box_pack_start(GTK_BOX(row.box), name, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row.box), status, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row.box), progress, FALSE, FALSE, 0);

    // The buttons, right-aligned in a box as wide as every other row's.
    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_halign(actions, GTK_ALIGN_END);
    auto* column = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_end(GTK_BOX(column), actions, FALSE, FALSE, 0);
    // The outer column joins the group, not the inner box: the column is stretched to the common
    // width while the buttons keep their own size at its right end.
    gtk_size_group_add_widget(button_column_.get(), column);
    gtk_box_pack_end(GTK_BOX(row.box), column, FALSE, FALSE, 0);
    // GTK 3 widgets start out hidden, and showing the row does not show its children. These two
    // are shown here for good; show() decides about the labels, the progress bar and each button.
    gtk_widget_show(actions);
    gtk_widget_show(column);

    for (std::size_t i = 0; i < row.buttons.size(); ++i) {
        const char* label = downloads::button_label(static_cast<Button>(i));
        // A button kind without a label text gets the ready-made dismiss button instead.
        GtkWidget* button = label ? gtk_button_new_with_label(label) : dismiss_button();
        gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
        // The row's address is the signal data. It stays good because list elements do not move,
        // and remove() destroys the button before it erases the row.
        g_signal_connect(button, "clicked", G_CALLBACK(guarded<on_button_clicked>), &row);
        gtk_box_pack_start(GTK_BOX(actions), button, FALSE, FALSE, 0);
        row.buttons[i] = button;
    }
    gtk_box_pack_start(GTK_BOX(list_), row.box, FALSE, FALSE, 0);
    gtk_widget_show(row.box);
    // The first row makes the hidden strip appear.
    update_visibility();
    return row;
}

void DownloadBar::show(Row& row, const std::string& name, const downloads::RowView& view) {
    if (bar_.gone()) return;
    gtk_label_set_text(row.name, name.c_str());
    // A download without a name yet leaves no empty label, and so no gap, before its status.
    set_shown(GTK_WIDGET(row.name), !name.empty());
    // A screen reader names the row by its file, then reads its parts.
    atk_object_set_name(gtk_widget_get_accessible(row.box), name.c_str());
    gtk_label_set_text(row.status, view.status.c_str());
    gtk_widget_show(GTK_WIDGET(row.status));
    set_shown(GTK_WIDGET(row.progress), view.progress);
    // Without a fraction the bar keeps its last state, and pulse() is what moves it.
    if (view.fraction) gtk_progress_bar_set_fraction(row.progress, *view.fraction);
    // The order has to match the values of Button: index i here picks the widget, its accessible
    // name and, on a click, the value the handler hears. A new button needs a place in this array,
    // in the enum and in the size of Row::buttons.
    const std::array<bool, 6> shown{view.save,           view.cancel, view.open,
                                    view.show_in_folder, view.retry,  view.dismiss};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        set_shown(row.buttons[i], shown[i]);
        // The label says what the button does; its name says to which file.
        atk_object_set_name(gtk_widget_get_accessible(row.buttons[i]),
                            downloads::button_name(static_cast<Button>(i), name).c_str());
    }
}

void DownloadBar::hold_answers(Row& row, std::chrono::milliseconds delay) {
    if (bar_.gone()) return;
    // Only Save is held; the row's other buttons keep answering during the delay.
    row.held.hold({row.buttons[static_cast<std::size_t>(Button::save)]}, delay);
}

void DownloadBar::pulse(Row& row) {
    if (bar_.gone()) return;
    gtk_progress_bar_pulse(row.progress);
}

void DownloadBar::remove(Row& row) {
    // The hold refers to the row's Save button, so it ends before that widget is destroyed.
    row.held.stop();
    if (!bar_.gone()) gtk_widget_destroy(row.box);
    // Rows are told apart by address, as two downloads may look the same. The caller's reference
    // is dead after this line, and so is the row's click handler.
    rows_.remove_if([&](const Row& r) { return &r == &row; });
    update_visibility();
}

void DownloadBar::update_visibility() {
    if (bar_.gone()) return;
    // Removing the last row hides the whole strip, and the web view gets its height back.
    set_shown(bar_.get(), !rows_.empty());
}

}  // namespace morvik::shell
