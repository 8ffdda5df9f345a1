#include "common/panic.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace morvik {
namespace {

thread_local std::string display_name = "<unnamed>";

// The file name as the build wrote it, relative to the source tree when it can
// be, so that reports do not show the builder's folders.
std::string_view short_file(std::string_view file) {
    auto at = file.rfind("/src/");
    return at == std::string_view::npos ? file : file.substr(at + 1);
}

}  // namespace

void set_thread_display_name(std::string name) {
    display_name = std::move(name);
}

const std::string& thread_display_name() {
    return display_name;
}

void panic(std::string_view message, SourceLocation where) {
    std::string report = "\nthread '";
    report += display_name;
    report += "' (";
    report += std::to_string(gettid());
    report += ") panicked at ";
    report += short_file(where.file_name());
    report += ':';
    report += std::to_string(where.line());
    report += ':';
    report += std::to_string(where.column());
    report += ":\n";
    report += message;
    report +=
        "\nnote: run under gdb with `catch throw` (gdb -ex 'catch throw' -ex run --args morvik) "
        "to see a backtrace\n";
    // One write, so that reports from two threads never interleave.
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    throw Panic{};
}

void exit_after_panic() noexcept {
    std::fflush(stderr);
    std::_Exit(101);
}

}  // namespace morvik
