#include "shell/downloads/downloads.hpp"

#include <glib-unix.h>
#include <libsoup/soup.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "common/unique_fd.hpp"
#include "common/url.hpp"
#include "downloads/completion.hpp"
#include "downloads/download_folder.hpp"
#include "downloads/file_name.hpp"
#include "downloads/interrupted.hpp"
#include "downloads/network_process.hpp"
#include "downloads/placement.hpp"
#include "downloads/row_view.hpp"
#include "downloads/start.hpp"
#include "i18n/translate.hpp"
#include "permissions/permission_decision.hpp"
#include "shell/activation/user_activation.hpp"
#include "shell/common/c_callback.hpp"
#include "shell/common/desktop.hpp"
#include "shell/common/gobject_ptr.hpp"
#include "shell/common/page_overlay.hpp"
#include "shell/common/top_bar.hpp"
#include "shell/downloads/download_bar.hpp"

namespace morvik::shell {
namespace {

using Clock = std::chrono::steady_clock;
using downloads::Phase;
using downloads::Starter;

// The folder of the data folder that records running downloads.
constexpr const char* record_folder = "running-downloads";
// Rows beyond this many push out the oldest that is over.
constexpr std::size_t most_rows = 5;
constexpr guint tick_ms = 250;

struct Downloads;

// One download, from its start to the dismissal of its row.
struct Transfer {
    Downloads* owner = nullptr;
    // WebKit's download while it runs, and this transfer's handlers on it.
    GObjectPtr<WebKitDownload> download;
    std::array<gulong, 3> handlers{};
    std::string uri;
    // The network processes that were running when it started: one of them
    // carries it, and once all have ended nothing will.
    std::vector<int> network;
    // The suggested name, sanitised; once saved, the name the file got.
    std::string name;
    Starter starter = Starter::page;
    // The server sent the body encoded (gzip): its length says nothing of
    // the bytes saved.
    bool content_encoded = false;
    // How Morvik itself stopped the download, if it did.
    enum class Stop { none, refused, declined, cancelled, failed } stop = Stop::none;
    downloads::RowState state;
    std::optional<downloads::Reservation> reservation;
    std::filesystem::path saved;
    Clock::time_point started;
    DownloadBar::Row* row = nullptr;
    // Tells this transfer from the others of its web view, for answers that
    // come late.
    std::uint64_t id = 0;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer();

    // Lets go of WebKit's download: its last signals no longer reach here.
    void release() {
        if (!download) return;
        for (gulong& handler : handlers)
            if (handler) g_signal_handler_disconnect(download.get(), std::exchange(handler, 0));
        download.reset();
    }
    void drop_reservation() {
        if (reservation) {
            downloads::discard(reservation->temporary);
            downloads::discard(downloads::webkit_intermediate(reservation->temporary));
        }
        reservation.reset();
    }
    // Until its destination is decided a transfer counts as asking, without
    // a row.
    bool in_progress() const noexcept {
        return state.phase == Phase::asking || state.phase == Phase::running;
    }
};

// A network process watched for its end through a pidfd, which names that
// process alone even once its pid is given to another.
struct WatchedProcess {
    explicit WatchedProcess(int fd) : pidfd(fd) {}
    UniqueFd pidfd;
    guint source = 0;
    bool ended() const {
        pollfd ready{.fd = pidfd.get(), .events = POLLIN, .revents = 0};
        return poll(&ready, 1, 0) > 0;
    }
};

// The record of every running download of one web context's views: the data
// folder's, shared by them.
struct RunningRecord {
    explicit RunningRecord(const std::filesystem::path& folder) : file(folder) {}
    downloads::DownloadRecord file;
    std::map<const void*, std::vector<downloads::RecordedDownload>> by_view;

    void update(const void* view, std::vector<downloads::RecordedDownload> running) {
        auto it = by_view.find(view);
        if (it != by_view.end() && it->second == running) return;
        if (running.empty() && it == by_view.end()) return;
        if (running.empty())
            by_view.erase(it);
        else
            by_view[view] = std::move(running);
        std::vector<downloads::RecordedDownload> all;
        for (const auto& [owner, list] : by_view) all.insert(all.end(), list.begin(), list.end());
        file.record(all);
    }
};

// The question whether the page may download several files, at the top of
// the page.
struct SeveralFilesBar {
    GtkWidget* bar = nullptr;
    GtkWidget* question = nullptr;
    GtkWidget* block = nullptr;
    GtkWidget* allow = nullptr;
    // Runs while the answers cannot be clicked yet.
    guint answer_timer = 0;
};

// One web view's downloads and its window's bar.
struct Downloads {
    Downloads(WebKitWebView* v, GtkBox* window_box, std::shared_ptr<RunningRecord> r)
        : view(v), bar(window_box), record(std::move(r)) {
        bar.set_clear([this] { clear_finished(); });
    }
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;
    ~Downloads() {
        if (ticker) g_source_remove(ticker);
        if (several.answer_timer) g_source_remove(several.answer_timer);
        transfers.clear();
        if (record) record->update(this, {});
        for (auto& [pid, process] : network)
            if (process->source) g_source_remove(process->source);
    }

    WebKitWebView* view;
    DownloadBar bar;
    std::shared_ptr<RunningRecord> record;
    downloads::NavigationTrail trail;
    std::list<std::unique_ptr<Transfer>> transfers;
    std::uint64_t last_id = 0;
    guint ticker = 0;
    // The page's downloads in its life, and the one held while the
    // several-files question is asked.
    downloads::PageDownloads page;
    Transfer* held_download = nullptr;
    SeveralFilesBar several;
    std::map<int, std::unique_ptr<WatchedProcess>> network;

    // Whether one of the network processes `pids` names still runs. A
    // process that cannot be watched counts as running: the download is
    // then left to WebKit.
    bool carried(const std::vector<int>& pids) const {
        if (pids.empty()) return true;
        return std::any_of(pids.begin(), pids.end(), [&](int pid) {
            auto it = network.find(pid);
            return it != network.end() && !it->second->ended();
        });
    }

    bool question_open() const {
        for (const auto& t : transfers)
            if (t->row && t->state.phase == Phase::asking) return true;
        return false;
    }
    std::set<std::string> reserved_names() const {
        std::set<std::string> names;
        for (const auto& t : transfers)
            if (t->reservation) names.insert(t->reservation->final.filename().string());
        return names;
    }
    void erase(Transfer& transfer) {
        transfers.remove_if([&](const auto& t) { return t.get() == &transfer; });
        note_running();
        note_clearable();
    }
    // "Clear" shows while a row is over and done with, and takes those rows.
    void note_clearable() {
        bar.set_clearable(std::any_of(transfers.begin(), transfers.end(), [](const auto& t) {
            return t->row && downloads::finished(t->state.phase);
        }));
    }
    void clear_finished() {
        transfers.remove_if(
            [](const auto& t) { return t->row && downloads::finished(t->state.phase); });
        note_running();
        note_clearable();
    }
    // Records the temporary files of the downloads that run now.
    void note_running() {
        if (!record) return;
        std::vector<downloads::RecordedDownload> running;
        for (const auto& t : transfers)
            if (t->reservation && t->state.phase == Phase::running)
                running.push_back({t->uri, t->name, t->reservation->temporary});
        record->update(this, std::move(running));
    }
    void show_interrupted(const downloads::RecordedDownload& interrupted);

    void start(WebKitDownload* download);
    void ask_several(Transfer& t);
    void answer_several(std::optional<bool> allow);
    void new_page();
    void begin(Transfer& t);
    void show_row(Transfer& t);
    void on_button(Transfer& t, DownloadBar::Button button);
    void start_ticker();
    bool tick();
    void watch_network(const std::vector<int>& pids);
    void network_ended(int pid);
    void look_at_network();
    void abandon(Transfer& t);
};

Transfer::~Transfer() {
    if (owner && owner->held_download == this) owner->held_download = nullptr;
    // A download whose network process is gone is WebKit's no more:
    // cancelling it would crash.
    if (download && in_progress() && owner->carried(network)) {
        auto running = GObjectPtr<WebKitDownload>::retain(download.get());
        release();
        webkit_download_cancel(running.get());
    }
    release();
    drop_reservation();
    if (row) owner->bar.remove(*row);
}

Downloads* downloads_of(WebKitWebView* view) {
    return state_of<Downloads>(view);
}

std::filesystem::path chosen_folder() {
    const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    std::optional<std::filesystem::path> folder;
    if (configured && *configured) folder = configured;
    return downloads::download_folder(folder, g_get_home_dir());
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto& t = *static_cast<Transfer*>(data);
    t.name = downloads::sanitized_file_name(suggested ? suggested : "");
    if (WebKitURIResponse* response = webkit_download_get_response(download)) {
        const guint64 length = webkit_uri_response_get_content_length(response);
        if (length > 0) t.state.total = length;
        SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
        const char* encoding =
            headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
        t.content_encoded = encoding && g_ascii_strcasecmp(encoding, "identity") != 0;
    }
    auto& owner = *t.owner;
    const auto start = downloads::decide_start(t.starter, owner.page, owner.question_open());
    owner.page = downloads::after_start(owner.page, t.starter, start);
    switch (start) {
        case downloads::Start::save:
            owner.begin(t);
            break;
        case downloads::Start::ask_several:
            t.state.phase = Phase::asking;
            owner.ask_several(t);
            break;
        case downloads::Start::ask:
            // WebKit holds the download until a destination is set or it is
            // cancelled.
            t.state.phase = Phase::asking;
            t.owner->show_row(t);
            break;
        case downloads::Start::refuse:
            t.stop = Transfer::Stop::refused;
            webkit_download_cancel(download);
            break;
    }
    return TRUE;
}

void on_finished(WebKitDownload* download, gpointer data) {
    auto& t = *static_cast<Transfer*>(data);
    if (t.state.phase != Phase::running || !t.reservation) return;
    t.state.received = webkit_download_get_received_data_length(download);
    if (!downloads::transfer_complete(t.state.received, t.state.total, t.content_encoded)) {
        t.state.phase = Phase::failed;
        t.state.failure = downloads::Failure::connection;
        t.drop_reservation();
        t.release();
        t.owner->show_row(t);
        return;
    }
    auto placed =
        downloads::place(t.reservation->temporary, t.reservation->final, t.owner->reserved_names());
    if (placed) {
        t.saved = *placed;
        t.name = placed->filename().string();
        t.state.phase = Phase::saved;
        t.reservation.reset();
    } else {
        t.state.phase = Phase::failed;
        t.state.failure = downloads::Failure::destination;
        t.state.reason = placed.error();
        t.drop_reservation();
    }
    t.release();
    t.owner->show_row(t);
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
    auto& t = *static_cast<Transfer*>(data);
    using Stop = Transfer::Stop;
    t.release();
    t.drop_reservation();
    // What the user turned down, and what failed before it was ever shown
    // without the user having asked for it, ends without a word: a page
    // cannot fill the bar with downloads of its own.
    if (t.stop == Stop::refused || t.stop == Stop::declined ||
        (!t.row && t.starter == Starter::page)) {
        t.owner->erase(t);
        return;
    }
    if (t.stop != Stop::failed) {
        if (t.stop == Stop::cancelled || g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                         WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
            t.state.phase = Phase::cancelled;
        } else {
            t.state.phase = Phase::failed;
            t.state.failure =
                g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK)
                    ? downloads::Failure::connection
                : g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)
                    ? downloads::Failure::destination
                    : downloads::Failure::other;
            t.state.reason = error ? error->message : "";
        }
    }
    t.owner->show_row(t);
}

gboolean on_tick(gpointer data) {
    return static_cast<Downloads*>(data)->tick() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    Downloads* downloads = downloads_of(webkit_download_get_web_view(download));
    // Nothing to show it in: nothing is saved.
    if (!downloads) {
        webkit_download_cancel(download);
        return;
    }
    downloads->start(download);
}

void Downloads::start(WebKitDownload* download) {
    auto owned = std::make_unique<Transfer>();
    auto& t = *owned;
    t.owner = this;
    t.id = ++last_id;
    t.download = GObjectPtr<WebKitDownload>::retain(download);
    if (WebKitURIRequest* request = webkit_download_get_request(download))
        t.uri = webkit_uri_request_get_uri(request);
    t.starter = trail.claim(t.uri, Clock::now()).value_or(Starter::page);
    // WebKit's gesture lasts a while and reaches every navigation made in it;
    // the user's activation goes to the first download that asks for it,
    // unless something else the page set off (a hand-off, a print dialog)
    // took it first.
    if (t.starter == Starter::activated_page && !consume_user_activation(view))
        t.starter = Starter::page;
    t.network = downloads::network_processes_under(static_cast<int>(getpid()));
    watch_network(t.network);
    t.handlers = {
        g_signal_connect(download, "decide-destination", G_CALLBACK(guarded<on_decide_destination>),
                         &t),
        g_signal_connect(download, "finished", G_CALLBACK(guarded<on_finished>), &t),
        g_signal_connect(download, "failed", G_CALLBACK(guarded<on_failed>), &t),
    };
    transfers.push_back(std::move(owned));
}

void set_several_answerable(SeveralFilesBar& several, bool answerable) {
    for (GtkWidget* button : {several.block, several.allow})
        gtk_widget_set_sensitive(button, answerable);
}

gboolean on_several_answerable(gpointer data) {
    auto& several = *static_cast<SeveralFilesBar*>(data);
    several.answer_timer = 0;
    set_several_answerable(several, true);
    return G_SOURCE_REMOVE;
}

// The page chooses when the question comes, so it could bring it under a
// click meant for the page: the answers take clicks only once it has been
// there a moment.
void Downloads::ask_several(Transfer& t) {
    held_download = &t;
    if (!several.bar) return;
    const char* address = webkit_web_view_get_uri(view);
    const auto page_url = Url::parse(address ? address : "");
    const std::string site = page_url ? downloads::site_name(*page_url) : std::string();
    gtk_label_set_text(GTK_LABEL(several.question),
                       downloads::several_files_question(site).c_str());
    set_several_answerable(several, false);
    if (several.answer_timer) g_source_remove(several.answer_timer);
    several.answer_timer = g_timeout_add(static_cast<guint>(permissions::answer_delay.count()),
                                         guarded<on_several_answerable>, &several);
    gtk_widget_show(several.bar);
}

// Closed without an answer, the question blocks nothing for good: the held
// download goes, and the page may ask again.
void Downloads::answer_several(std::optional<bool> allow) {
    if (page.answer != downloads::PageDownloads::Answer::asking) return;
    using Answer = downloads::PageDownloads::Answer;
    page.answer = !allow ? Answer::none : *allow ? Answer::allowed : Answer::blocked;
    if (several.bar) gtk_widget_hide(several.bar);
    Transfer* t = std::exchange(held_download, nullptr);
    if (!t || !t->download) return;
    if (allow.value_or(false)) {
        begin(*t);
    } else {
        t->stop = Transfer::Stop::refused;
        webkit_download_cancel(t->download.get());
    }
}

// A new page: what the one before was allowed or asked for is over.
void Downloads::new_page() {
    if (Transfer* t = std::exchange(held_download, nullptr); t && t->download) {
        t->stop = Transfer::Stop::refused;
        webkit_download_cancel(t->download.get());
    }
    page = {};
    if (several.bar) gtk_widget_hide(several.bar);
}

void on_several_allow(GtkButton*, gpointer data) {
    static_cast<Downloads*>(data)->answer_several(true);
}

void on_several_block(GtkButton*, gpointer data) {
    static_cast<Downloads*>(data)->answer_several(false);
}

void on_several_close(GtkButton*, gpointer data) {
    static_cast<Downloads*>(data)->answer_several(std::nullopt);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Downloads*>(data)->new_page();
}

// The question at the top of the page, as the notification question is:
// its text, Block, Allow and the close button, in the order they show.
void add_several_files_bar(Downloads& d, GtkBox* window_box) {
    auto* bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_QUESTION);
    auto* question = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(question), 0);
    gtk_label_set_line_wrap(GTK_LABEL(question), TRUE);
    gtk_widget_set_hexpand(question, TRUE);
    auto* block = gtk_button_new_with_label(_("Block"));
    auto* allow = gtk_button_new_with_label(_("Allow"));
    auto* closer = close_button();
    auto* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(bar));
    gtk_box_pack_start(GTK_BOX(content), question, TRUE, TRUE, 0);
    for (GtkWidget* button : {block, allow, closer}) {
        gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
        gtk_box_pack_start(GTK_BOX(content), button, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(bar);
    gtk_widget_hide(bar);
    gtk_widget_set_no_show_all(bar, TRUE);
    if (!add_top_bar(GTK_WIDGET(window_box), bar)) {
        // No page overlay to hold it: the question cannot be asked, and the
        // page's held download goes with its page.
        g_object_ref_sink(bar);
        g_object_unref(bar);
        return;
    }
    d.several = {bar, question, block, allow, 0};
    g_signal_connect(block, "clicked", G_CALLBACK(guarded<on_several_block>), &d);
    g_signal_connect(allow, "clicked", G_CALLBACK(guarded<on_several_allow>), &d);
    g_signal_connect(closer, "clicked", G_CALLBACK(guarded<on_several_close>), &d);
    close_on_escape(bar, closer);
}

void Downloads::begin(Transfer& t) {
    if (!t.download) return;
    const auto folder = chosen_folder();
    t.state.folder = folder.filename().string();
    auto reservation = downloads::reserve(folder, t.name, reserved_names());
    if (!reservation) {
        t.stop = Transfer::Stop::failed;
        t.state.phase = Phase::failed;
        t.state.failure = downloads::Failure::destination;
        t.state.reason = reservation.error();
        show_row(t);
        webkit_download_cancel(t.download.get());
        return;
    }
    t.reservation = std::move(*reservation);
    t.state.phase = Phase::running;
    t.started = Clock::now();
    note_running();
    GCharPtr destination(g_filename_to_uri(t.reservation->temporary.c_str(), nullptr, nullptr));
    // The temporary file is this download's own, made empty for it.
    webkit_download_set_allow_overwrite(t.download.get(), TRUE);
    webkit_download_set_destination(t.download.get(), destination.get());
    show_row(t);
    start_ticker();
}

void Downloads::show_row(Transfer& t) {
    note_running();
    if (!t.row) {
        t.row = &bar.add([this, &t](DownloadBar::Button button) { on_button(t, button); });
        // The page chose when this question comes, as it does the
        // several-files one.
        if (t.state.phase == Phase::asking) bar.hold_answers(*t.row, permissions::answer_delay);
        // The oldest rows that are over and done with make room; a failed
        // one stays until the user dismisses it.
        while (bar.rows() > most_rows) {
            auto over = std::find_if(transfers.begin(), transfers.end(), [&](const auto& other) {
                return other.get() != &t && other->row && downloads::finished(other->state.phase);
            });
            if (over == transfers.end()) break;
            transfers.erase(over);
        }
    }
    bar.show(*t.row, t.name, downloads::view_of(t.state));
    note_clearable();
}

void Downloads::show_interrupted(const downloads::RecordedDownload& interrupted) {
    auto owned = std::make_unique<Transfer>();
    auto& t = *owned;
    t.owner = this;
    t.uri = interrupted.uri;
    t.name = downloads::sanitized_file_name(interrupted.name);
    t.state.phase = Phase::failed;
    t.state.failure = downloads::Failure::interrupted;
    t.state.address_known = !t.uri.empty();
    transfers.push_back(std::move(owned));
    show_row(t);
}

void Downloads::on_button(Transfer& t, DownloadBar::Button button) {
    using Button = DownloadBar::Button;
    // The network process may have ended a moment ago, its end not yet
    // heard: WebKit's download must not be touched then.
    look_at_network();
    switch (button) {
        case Button::save:
            if (t.state.phase == Phase::asking) begin(t);
            break;
        case Button::cancel:
            if (!t.download || !t.in_progress()) break;
            t.stop = t.state.phase == Phase::asking ? Transfer::Stop::declined
                                                    : Transfer::Stop::cancelled;
            webkit_download_cancel(t.download.get());
            break;
        case Button::open:
            if (!desktop_opens_file(t.saved)) {
                t.state.note = downloads::no_program_opens(t.name);
                show_row(t);
            } else if (auto opened = open_file_on_desktop(GTK_WIDGET(view), t.saved); !opened) {
                t.state.note = opened.error();
                show_row(t);
            }
            break;
        case Button::show_in_folder: {
            // The answer may come after the row is gone: it finds the row
            // again by its number, through a reference on the web view.
            auto held = std::make_shared<GObjectPtr<WebKitWebView>>(
                GObjectPtr<WebKitWebView>::retain(view));
            show_in_folder(t.saved, [held, id = t.id] {
                Downloads* downloads = downloads_of(held->get());
                if (!downloads) return;
                for (auto& other : downloads->transfers)
                    if (other->id == id && other->state.phase == Phase::saved) {
                        other->state.note = downloads::no_file_manager_answered(
                            other->saved.parent_path().string());
                        downloads->show_row(*other);
                    }
            });
            break;
        }
        case Button::retry: {
            const std::string uri = t.uri;
            erase(t);
            download_for_user(view, uri);
            break;
        }
        case Button::dismiss:
            erase(t);
            break;
    }
}

gboolean on_network_process_end(gint fd, GIOCondition, gpointer data) {
    auto& downloads = *static_cast<Downloads*>(data);
    for (auto& [pid, process] : downloads.network) {
        if (process->pidfd.get() != fd) continue;
        process->source = 0;
        downloads.network_ended(pid);
        break;
    }
    return G_SOURCE_REMOVE;
}

void Downloads::watch_network(const std::vector<int>& pids) {
    for (int pid : pids) {
        if (network.contains(pid)) continue;
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) continue;
        auto& process = *network.emplace(pid, std::make_unique<WatchedProcess>(fd)).first->second;
        process.source = g_unix_fd_add(fd, G_IO_IN, guarded<on_network_process_end>, this);
    }
}

void Downloads::network_ended(int pid) {
    auto it = network.find(pid);
    if (it == network.end()) return;
    if (it->second->source) g_source_remove(it->second->source);
    network.erase(it);
    std::vector<Transfer*> lost;
    for (auto& t : transfers)
        if (t->download && t->in_progress() && !carried(t->network)) lost.push_back(t.get());
    for (Transfer* t : lost) abandon(*t);
}

void Downloads::look_at_network() {
    std::vector<int> ended;
    for (const auto& [pid, process] : network)
        if (process->ended()) ended.push_back(pid);
    for (int pid : ended) network_ended(pid);
}

void Downloads::abandon(Transfer& t) {
    // WebKit says nothing more of this download, and must not be asked.
    t.release();
    t.drop_reservation();
    if (!t.row) {
        erase(t);
        return;
    }
    t.state.phase = Phase::failed;
    t.state.failure = downloads::Failure::network_process;
    show_row(t);
}

void Downloads::start_ticker() {
    if (!ticker) ticker = g_timeout_add(tick_ms, guarded<on_tick>, this);
}

bool Downloads::tick() {
    bool running = false;
    const auto now = Clock::now();
    for (auto& t : transfers) {
        if (t->state.phase != Phase::running || !t->download) continue;
        running = true;
        t->state.received = webkit_download_get_received_data_length(t->download.get());
        t->state.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->started);
        const auto shown = downloads::view_of(t->state);
        bar.show(*t->row, t->name, shown);
        if (shown.progress && !shown.fraction) bar.pulse(*t->row);
    }
    if (!running) ticker = 0;
    return running;
}

// Every navigation of the view is noted, with whether a user gesture started
// it, for the download it may turn into. Never answers the decision.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    static_cast<Downloads*>(data)->trail.note(
        uri ? uri : "", gesture ? Starter::activated_page : Starter::page, Clock::now());
    return FALSE;
}

}  // namespace

// What the record of `context`'s downloads holds for all its views; made
// with the first, which then hears what earlier runs left unfinished.
struct RecordHolder {
    std::shared_ptr<RunningRecord> record;
};

// Marks a web context whose downloads Morvik handles.
struct DownloadsConnected {};

void attach_downloads(WebKitWebView* view, GtkBox* window_box,
                      const std::optional<std::filesystem::path>& data_folder) {
    WebKitWebContext* context = webkit_web_view_get_context(view);
    if (!state_of<DownloadsConnected>(context)) {
        g_signal_connect(context, "download-started", G_CALLBACK(guarded<on_download_started>),
                         nullptr);
        attach_to(context, std::make_unique<DownloadsConnected>());
    }
    auto* holder = state_of<RecordHolder>(context);
    bool first = false;
    if (!holder && data_folder) {
        holder = attach_to(context, std::make_unique<RecordHolder>());
        holder->record = std::make_shared<RunningRecord>(*data_folder / record_folder);
        first = true;
    }
    auto* downloads = attach_to(
        view, std::make_unique<Downloads>(view, window_box, holder ? holder->record : nullptr));
    if (first)
        for (const auto& interrupted : holder->record->file.interrupted())
            downloads->show_interrupted(interrupted);
    g_signal_connect(view, "decide-policy", G_CALLBACK(guarded<on_decide_policy>), downloads);
    add_several_files_bar(*downloads, window_box);
    g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), downloads);
}

void download_for_user(WebKitWebView* view, const std::string& uri) {
    Downloads* downloads = downloads_of(view);
    if (!downloads) return;
    downloads->trail.note(uri, Starter::user, Clock::now());
    GObjectPtr<WebKitDownload> download(webkit_web_view_download_uri(view, uri.c_str()));
}

bool download_running(WebKitWebView* view) {
    Downloads* downloads = downloads_of(view);
    if (!downloads) return false;
    downloads->look_at_network();
    return std::any_of(downloads->transfers.begin(), downloads->transfers.end(),
                       [](const auto& t) { return t->download && t->in_progress(); });
}

void cancel_running_downloads(WebKitWebView* view) {
    Downloads* downloads = downloads_of(view);
    if (!downloads) return;
    downloads->look_at_network();
    // A transfer that goes cancels its download and removes its files.
    downloads->transfers.remove_if([](const auto& t) { return t->download && t->in_progress(); });
}

}  // namespace morvik::shell
