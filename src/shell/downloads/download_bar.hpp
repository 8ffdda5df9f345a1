#pragma once

#include <gtk/gtk.h>

#include <array>
#include <chrono>
#include <functional>
#include <list>
#include <string>

#include "downloads/row_view.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/held_answers.hpp"
#include "shell/common/window_strip.hpp"

namespace morvik::shell {

// The strip at the bottom of a window that shows its downloads, one row
// each. It is hidden while it has no rows; the web view keeps the rest of the
// window, and the strip scrolls rather than grow the window, whatever it
// holds. Main thread only.
class DownloadBar {
  public:
    using Button = downloads::RowButton;

    // One row's widgets, owned by the bar's widget tree.
    struct Row {
        GtkWidget* box = nullptr;
        GtkLabel* name = nullptr;
        GtkLabel* status = nullptr;
        GtkProgressBar* progress = nullptr;
        std::array<GtkWidget*, 6> buttons{};
        std::function<void(Button)> on_click;
        HeldAnswers held;
    };

    // Packs the bar at the end of the window's box, below the web view.
    explicit DownloadBar(GtkBox* window_box);
    DownloadBar(const DownloadBar&) = delete;
    DownloadBar& operator=(const DownloadBar&) = delete;
    ~DownloadBar();

    // A new row at the bottom; `on_click` hears its buttons. The row stays
    // valid until remove().
    Row& add(std::function<void(Button)> on_click);
    void show(Row& row, const std::string& name, const downloads::RowView& view);
    // Keeps the row's Save button from taking clicks for `delay`.
    void hold_answers(Row& row, std::chrono::milliseconds delay);
    // Moves a pulsing progress bar on (one whose size is not known).
    void pulse(Row& row);
    void remove(Row& row);

    // "Clear" at the top of the bar, shown while `clearable`; `on_clear`
    // hears it.
    void set_clear(std::function<void()> on_clear);
    void set_clearable(bool clearable);

    std::size_t rows() const noexcept { return rows_.size(); }

  private:
    static void on_button_clicked(GtkButton* button, gpointer row);
    static void on_clear_clicked(GtkButton* button, gpointer self);
    void update_visibility();

    WindowStrip bar_;
    GtkWidget* list_ = nullptr;
    GtkWidget* header_ = nullptr;
    // Every row's buttons take one width, so that they stand in one column.
    GObjectPtr<GtkSizeGroup> button_column_;
    std::function<void()> on_clear_;
    std::list<Row> rows_;
};

}  // namespace morvik::shell
