#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace morvik {

// Where a panic was raised. clang 14, the fuzzing compiler here, cannot build
// std::source_location; its builtins give the same.
#if defined(__clang__) && __clang_major__ < 16
struct SourceLocation {
    const char* file = "";
    unsigned line_number = 0;
    unsigned column_number = 0;

    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE(),
                                            unsigned column = __builtin_COLUMN()) noexcept {
        return {file, line, column};
    }
    constexpr const char* file_name() const noexcept { return file; }
    constexpr unsigned line() const noexcept { return line_number; }
    constexpr unsigned column() const noexcept { return column_number; }
};
#else
using SourceLocation = std::source_location;
#endif

// Thrown by panic() after the fatal-error report has been written. It only
// unwinds the thread; nothing should catch it except a thread's outermost frame
// (or a guard at a C callback boundary, which ends the process).
class Panic final : public std::exception {
  public:
    const char* what() const noexcept override { return "panicked"; }
};

// Writes the fatal-error report for the calling thread to standard error:
//
//   <blank line>
//   thread 'NAME' (TID) panicked at FILE:LINE:COLUMN:
//   MESSAGE
//   note: ...how to get a backtrace...
//
// and then unwinds the thread by throwing Panic.
[[noreturn]] void panic(std::string_view message, SourceLocation where = SourceLocation::current());

// The name shown for the calling thread in fatal-error reports. The process
// keeps its own name; this is only the program's record.
void set_thread_display_name(std::string name);
const std::string& thread_display_name();

// Runs `body` and ends the process with status 101 if it panics. For code that
// runs under a C callback, where no exception may escape: on the main thread
// this is where unwinding would have reached the runtime anyway.
template <class F>
void exit_on_panic(F&& body) noexcept;

[[noreturn]] void exit_after_panic() noexcept;

template <class F>
void exit_on_panic(F&& body) noexcept {
    try {
        body();
    } catch (const Panic&) {
        exit_after_panic();
    } catch (const std::exception& e) {
        try {
            panic(e.what());
        } catch (...) {
            exit_after_panic();
        }
    } catch (...) {
        exit_after_panic();
    }
}

}  // namespace morvik
