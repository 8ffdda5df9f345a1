#include "downloads/row_view.hpp"

#include <array>
#include <cstdio>

namespace morvik::downloads {
namespace {

constexpr std::string_view nothing_kept = " Nothing was kept.";

std::string failure_text(const RowState& state) {
    switch (state.failure) {
        case Failure::connection:
            return "Failed: the connection broke off before the end." + std::string(nothing_kept);
        case Failure::network_process:
            return "Failed: Morvik's network process stopped." + std::string(nothing_kept);
        case Failure::destination:
        case Failure::other:
        case Failure::none:
            break;
    }
    const std::string reason = state.reason.empty() ? "the download stopped" : state.reason;
    return "Failed: " + reason + "." + std::string(nothing_kept);
}

}  // namespace

std::string byte_text(std::uint64_t bytes) {
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    static constexpr std::array<const char*, 5> units{"kB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    while (value >= 1000.0 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f %s", value, units[unit]);
    return text.data();
}

RowView view_of(const RowState& state) {
    RowView view;
    switch (state.phase) {
        case Phase::asking:
            view.status = "The page started this download by itself";
            if (state.total) view.status += " (" + byte_text(*state.total) + ")";
            view.status += ". Save it?";
            view.save = view.cancel = true;
            break;
        case Phase::running:
            view.status = byte_text(state.received);
            if (state.total) view.status += " of " + byte_text(*state.total);
            view.progress = state.elapsed >= progress_after;
            if (state.total && *state.total > 0)
                view.fraction = std::min(
                    1.0, static_cast<double>(state.received) / static_cast<double>(*state.total));
            view.cancel = true;
            break;
        case Phase::saved:
            view.status = "Saved in " + state.folder + " (" + byte_text(state.received) + ")";
            view.open = view.show_in_folder = view.dismiss = true;
            break;
        case Phase::failed:
            view.status = failure_text(state);
            view.retry = view.dismiss = true;
            break;
        case Phase::cancelled:
            view.status = "Cancelled." + std::string(nothing_kept);
            view.retry = view.dismiss = true;
            break;
    }
    return view;
}

}  // namespace morvik::downloads
