/*
 * Wraps a GLib timer source so that each object has at most one wait pending: both ways of
 * starting stop the earlier wait first.
 */
#include "shell/common/timeout.hpp"

#include <utility>

#include "shell/common/c_callback.hpp"

namespace morvik::shell {

Timeout::~Timeout() {
    // The source holds a bare pointer to this object, so it must not outlive it.
    stop();
}

void Timeout::start(std::chrono::milliseconds wait, std::function<void()> due) {
    stop();
    due_ = std::move(due);
    source_ = g_timeout_add(static_cast<guint>(wait.count()), guarded<on_due>, this);
}

void Timeout::start_coarse(std::chrono::seconds wait, std::function<void()> due) {
    stop();
    due_ = std::move(due);
    source_ = g_timeout_add_seconds(static_cast<guint>(wait.count()), guarded<on_due>, this);
}

void Timeout::stop() {
    if (source_) g_source_remove(std::exchange(source_, 0));
    due_ = nullptr;
}

gboolean Timeout::on_due(gpointer self) {
    auto& timeout = *static_cast<Timeout*>(self);
    // The source ends when this callback returns; a kept id would make a later stop() remove a
    // source that is gone.
    timeout.source_ = 0;
    // Out of the object first: `due` may start it again, or destroy it.
    auto due = std::exchange(timeout.due_, nullptr);
    if (due) due();
    return G_SOURCE_REMOVE;
}

}  // namespace morvik::shell
