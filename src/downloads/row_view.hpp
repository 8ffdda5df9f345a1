#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvik::downloads {

// Where one download stands, as its row in the window's download bar shows it.
enum class Phase { asking, running, saved, failed, cancelled };

// Why a download failed, as far as the user can do something about it.
enum class Failure { none, connection, network_process, interrupted, destination, other };

struct RowState {
    Phase phase = Phase::asking;
    // Bytes so far, and the whole size when the server gave it.
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total{};
    // How long the transfer has run.
    std::chrono::milliseconds elapsed{0};
    // The folder's name, once saved.
    std::string folder{};
    Failure failure = Failure::none;
    // The failure's own words, for the destination and other failures.
    std::string reason{};
    // Whether the download's address is known, for trying again.
    bool address_known = true;
    // What the last of the row's buttons could not do, once saved.
    std::string note{};
};

struct RowView {
    std::string status;
    // A progress bar, for transfers that take a while; with no fraction the
    // bar pulses (the size is not known).
    bool progress = false;
    std::optional<double> fraction;
    bool save = false, cancel = false, open = false, show_in_folder = false, retry = false,
         dismiss = false;
};

// A transfer shows its progress bar once it has run this long.
inline constexpr std::chrono::milliseconds progress_after{1000};

RowView view_of(const RowState& state);

// Whether a row is over and done with: saved or cancelled. Only such rows
// make room for newer ones and go on "Clear"; a failed row stays until the
// user has seen it and dismissed it, a running one while it runs.
bool finished(Phase phase) noexcept;

// How long a running download still needs at the rate it has come so far,
// once that says something: its size is known, something came, and it has
// run for rate_after.
std::optional<std::chrono::seconds> time_left(const RowState& state);
inline constexpr std::chrono::milliseconds rate_after{2000};

// A time left in words: "5 seconds left", "3 minutes left", "2 hours left",
// rounded up.
std::string time_left_text(std::chrono::seconds left);

// What a saved row says when the desktop has no program for the file named
// `file_name`: "No program on this computer opens PDF files".
std::string no_program_opens(std::string_view file_name);

// What it says when no file manager showed the file in its folder:
// "No file manager answered; the folder is /home/ann/Downloads".
std::string no_file_manager_answered(std::string_view folder);

// A row's buttons, in the order they stand.
enum class RowButton { save, cancel, open, show_in_folder, retry, dismiss };

// The button's label as it shows, in the user's language ("Open"); none
// for Dismiss, which shows an icon.
const char* button_label(RowButton button);

// The name a screen reader reads for the button: what it does to which file,
// "Open report.csv", "Show report.csv in folder"; among many rows, "Open"
// alone would not say which. The action alone while the file has no name.
std::string button_name(RowButton button, std::string_view file_name);

// A size in words as GNOME writes it, in powers of 1000: "1 byte",
// "512 bytes", "1.5 kB", "200.0 MB".
// The decimal mark is the locale's (LC_NUMERIC), or the one given.
std::string byte_text(std::uint64_t bytes);
std::string byte_text(std::uint64_t bytes, std::string_view decimal_mark);

}  // namespace morvik::downloads
