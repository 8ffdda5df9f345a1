#pragma once

#include <gtk/gtk.h>

#include "shell/common/gobject_ptr.hpp"

namespace morvik::shell {

// A strip across the foot of a window, kept for one web view: a column with
// a line above it. It goes when its owner does, unless the window is being
// taken down already and takes the strip with it (a container that is
// destroying its children must not lose one under it). Main thread only.
class WindowStrip {
  public:
    WindowStrip();
    WindowStrip(const WindowStrip&) = delete;
    WindowStrip& operator=(const WindowStrip&) = delete;
    ~WindowStrip();

    // Packs the strip at the end of `window_box`, its widgets ready to show
    // and itself hidden until shown: the window shows all its widgets at
    // once, and the strip waits for something to hold.
    void pack_at_end(GtkBox* window_box);

    GtkWidget* get() const noexcept { return strip_.get(); }
    GtkBox* box() const noexcept { return GTK_BOX(strip_.get()); }
    // The window took the strip's widgets down with it: what its owner
    // holds of them is only bookkeeping from then on.
    bool gone() const noexcept { return gone_; }

  private:
    static void on_destroyed(GtkWidget* strip, gpointer self);

    GObjectPtr<GtkWidget> strip_;
    gulong destroy_handler_ = 0;
    bool gone_ = false;
};

}  // namespace morvik::shell
