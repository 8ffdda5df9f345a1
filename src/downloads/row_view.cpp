#include "downloads/row_view.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>

#include "i18n/translate.hpp"

namespace morvik::downloads {
namespace {

std::string failure_text(const RowState& state) {
    switch (state.failure) {
        case Failure::connection:
            return _("Failed: the connection broke off before the end. Nothing was kept.");
        case Failure::network_process:
            return _("Failed: Morvik's network process stopped. Nothing was kept.");
        case Failure::interrupted:
            return _(
                "Interrupted: Morvik stopped before the download was complete. Nothing was "
                "kept.");
        case Failure::destination:
        case Failure::other:
        case Failure::none:
            break;
    }
    const std::string reason = state.reason.empty() ? _("the download stopped") : state.reason;
    // TRANSLATORS: a download's row; %s is why it failed, in the words of the
    // part that failed ("the disk is full").
    return i18n::format(_("Failed: %s. Nothing was kept."), {reason});
}

}  // namespace

std::string byte_text(std::uint64_t bytes) {
    const char* mark = std::localeconv()->decimal_point;
    return byte_text(bytes, mark != nullptr && *mark != '\0' ? mark : ".");
}

std::string byte_text(std::uint64_t bytes, std::string_view decimal_mark) {
    if (bytes < 1000) {
        // TRANSLATORS: a size below a kilobyte; %u is the number of bytes.
        return i18n::format(P_("%u byte", "%u bytes", static_cast<unsigned long>(bytes)),
                            {std::to_string(bytes)});
    }
    // TRANSLATORS: sizes; %s is the number with one decimal ("1.5 kB").
    static constexpr std::array<const char*, 5> units{N_("%s kB"), N_("%s MB"), N_("%s GB"),
                                                      N_("%s TB"), N_("%s PB")};
    // Tenths of the unit, rounded, in whole numbers: the number's digits do
    // not depend on the locale, only its decimal mark does.
    std::uint64_t divisor = 1000;
    std::size_t unit = 0;
    auto tenths = [&] {
        // Without multiplying, which a size near 2^64 would overflow.
        const std::uint64_t step = divisor / 10;
        return bytes / step + (bytes % step >= step - step / 2 ? 1 : 0);
    };
    while (unit + 1 < units.size() && tenths() >= 10000) {
        divisor *= 1000;
        ++unit;
    }
    const auto value = tenths();
    std::string number = std::to_string(value / 10);
    number += decimal_mark;
    number += std::to_string(value % 10);
    return i18n::format(_(units[unit]), {number});
}

std::string no_program_opens(std::string_view file_name) {
    const auto dot = file_name.rfind('.');
    std::string extension;
    if (dot != std::string_view::npos && dot > 0 && file_name.size() - dot - 1 <= 8)
        for (char c : file_name.substr(dot + 1)) {
            const bool digit = c >= '0' && c <= '9';
            const bool upper = c >= 'A' && c <= 'Z';
            const bool lower = c >= 'a' && c <= 'z';
            if (!digit && !upper && !lower) {
                extension.clear();
                break;
            }
            extension += lower ? static_cast<char>(c - 'a' + 'A') : c;
        }
    // TRANSLATORS: %s is a file name's extension in capitals ("PDF").
    if (!extension.empty())
        return i18n::format(_("No program on this computer opens %s files"), {extension});
    return _("No program on this computer opens files of this kind");
}

const char* button_label(RowButton button) {
    switch (button) {
        case RowButton::save:
            return _("Save");
        case RowButton::cancel:
            return _("Cancel");
        case RowButton::open:
            return _("Open");
        case RowButton::show_in_folder:
            return _("Show in folder");
        case RowButton::retry:
            return _("Retry");
        case RowButton::dismiss:
            break;
    }
    return nullptr;
}

std::string button_name(RowButton button, std::string_view file_name) {
    if (file_name.empty())
        return button == RowButton::dismiss ? _("Dismiss") : button_label(button);
    switch (button) {
        case RowButton::save:
            // TRANSLATORS: what a screen reader reads for a download's Save
            // button; %s is the file's name.
            return i18n::format(_("Save %s"), {file_name});
        case RowButton::cancel:
            // TRANSLATORS: a screen reader's name for a download's Cancel
            // button; %s is the file's name.
            return i18n::format(_("Cancel %s"), {file_name});
        case RowButton::open:
            // TRANSLATORS: a screen reader's name for a saved download's Open
            // button; %s is the file's name.
            return i18n::format(_("Open %s"), {file_name});
        case RowButton::show_in_folder:
            // TRANSLATORS: a screen reader's name for a saved download's
            // "Show in folder" button; %s is the file's name.
            return i18n::format(_("Show %s in folder"), {file_name});
        case RowButton::retry:
            // TRANSLATORS: a screen reader's name for a failed download's
            // Retry button; %s is the file's name.
            return i18n::format(_("Retry %s"), {file_name});
        case RowButton::dismiss:
            // TRANSLATORS: a screen reader's name for the button that takes a
            // download's row away; %s is the file's name.
            return i18n::format(_("Dismiss %s"), {file_name});
    }
    return {};
}

std::string no_file_manager_answered(std::string_view folder) {
    // TRANSLATORS: %s is the folder that holds the file, as a path.
    return i18n::format(_("No file manager answered; the folder is %s"), {folder});
}

bool finished(Phase phase) noexcept {
    return phase == Phase::saved || phase == Phase::cancelled;
}

std::optional<std::chrono::seconds> time_left(const RowState& state) {
    if (state.phase != Phase::running || !state.total || state.received == 0 ||
        state.elapsed < rate_after || state.received > *state.total)
        return std::nullopt;
    const double per_ms =
        static_cast<double>(state.received) / static_cast<double>(state.elapsed.count());
    const double left_ms = static_cast<double>(*state.total - state.received) / per_ms;
    // Beyond a year says nothing more than "a long time"; it also keeps the
    // figure inside what the count can hold.
    constexpr double most_ms = 365.0 * 24 * 3600 * 1000;
    return std::chrono::seconds(
        static_cast<std::int64_t>(std::ceil(std::min(left_ms, most_ms) / 1000.0)));
}

std::string time_left_text(std::chrono::seconds left) {
    const auto seconds = static_cast<unsigned long>(std::max<std::int64_t>(left.count(), 0));
    if (seconds < 60)
        return i18n::format(P_("%u second left", "%u seconds left", seconds),
                            {std::to_string(seconds)});
    if (seconds < 3600) {
        const unsigned long minutes = (seconds + 59) / 60;
        return i18n::format(P_("%u minute left", "%u minutes left", minutes),
                            {std::to_string(minutes)});
    }
    const unsigned long hours = (seconds + 3599) / 3600;
    return i18n::format(P_("%u hour left", "%u hours left", hours), {std::to_string(hours)});
}

RowView view_of(const RowState& state) {
    RowView view;
    switch (state.phase) {
        case Phase::asking:
            if (state.total)
                // TRANSLATORS: %s is the download's size ("1.5 MB").
                view.status =
                    i18n::format(_("The page started this download by itself (%s). Save it?"),
                                 {byte_text(*state.total)});
            else
                view.status = _("The page started this download by itself. Save it?");
            view.save = view.cancel = true;
            break;
        case Phase::running:
            view.status = byte_text(state.received);
            if (state.total)
                // TRANSLATORS: a download's progress: the size so far, then the
                // whole size ("1.5 MB of 3.0 MB").
                view.status = i18n::format(_("%s of %s"), {view.status, byte_text(*state.total)});
            if (const auto left = time_left(state))
                // TRANSLATORS: a running download's progress, then the time
                // it still needs ("2.0 MB of 5.0 MB, 3 seconds left").
                view.status = i18n::format(_("%s, %s"), {view.status, time_left_text(*left)});
            view.progress = state.elapsed >= progress_after;
            if (state.total && *state.total > 0)
                view.fraction = std::min(
                    1.0, static_cast<double>(state.received) / static_cast<double>(*state.total));
            view.cancel = true;
            break;
        case Phase::saved:
            // TRANSLATORS: a finished download: the folder it is in, then its
            // size ("Saved in Downloads (1.5 MB)").
            view.status =
                i18n::format(_("Saved in %s (%s)"), {state.folder, byte_text(state.received)});
            // TRANSLATORS: a finished download's row, then what its last
            // button could not do ("No program on this computer opens PDF
            // files").
            if (!state.note.empty())
                view.status = i18n::format(_("%s. %s"), {view.status, state.note});
            view.open = view.show_in_folder = view.dismiss = true;
            break;
        case Phase::failed:
            view.status = failure_text(state);
            view.retry = state.address_known;
            view.dismiss = true;
            break;
        case Phase::cancelled:
            view.status = _("Cancelled. Nothing was kept.");
            view.retry = view.dismiss = true;
            break;
    }
    return view;
}

}  // namespace morvik::downloads
