// What each signal of the compositing decision costs, and what the decision
// costs the main thread at start-up. Every cold figure comes from a fresh
// process, since a GL driver is loaded once per process.
//   gl_signals [RUNS]
// Prints the signals and the decision of this machine, then medians.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/compositing.hpp"
#include "graphics/compositing_check.hpp"
#include "shell/graphics/gl_signals.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using morvik::graphics::Compositing;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An EGL display of Mesa's surfaceless platform, initialised and no more:
// the driver is loaded, no context is made.
double egl_display_only() {
    const auto start = Clock::now();
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        eglTerminate(display);
    return ms_since(start);
}

// One cold run, in this fresh process: each figure on one line, "name ms".
void cold_run(const std::string& what) {
    if (what == "egl-display") {
        std::printf("egl-display %.3f\n", egl_display_only());
    } else if (what == "probe") {
        const auto start = Clock::now();
        const auto renderer = morvik::shell::probe_gl_renderer();
        std::printf("probe %.3f\n", ms_since(start));
    } else if (what == "check") {
        // The main thread's part of start-up as the program takes it: the
        // cheap signals and, when they leave the question open, the probe's
        // thread started; then the answer asked for when the web view is made.
        auto start = Clock::now();
        auto check = morvik::shell::start_compositing_check(std::nullopt);
        const double construct = ms_since(start);
        start = Clock::now();
        (void)check->answer_or_later([](Compositing) {});
        std::printf("check %.3f\nanswer %.3f\n", construct, ms_since(start));
    } else if (what == "check-probing") {
        // The same with a GPU device taken as present, so that the probe's
        // thread is started as on a machine with one.
        auto start = Clock::now();
        auto signals = morvik::shell::cheap_gl_signals();
        signals.gpu_device = true;
        morvik::graphics::CompositingCheck check(signals, morvik::shell::probe_gl_renderer);
        const double construct = ms_since(start);
        start = Clock::now();
        (void)check.answer_or_later([](Compositing) {});
        const double answer = ms_since(start);
        start = Clock::now();
        (void)check.wait();
        std::printf("check-probing %.3f\nanswer-probing %.3f\nprobe-left %.3f\n", construct, answer,
                    ms_since(start));
    }
}

std::map<std::string, std::vector<double>> cold_runs(const char* self, int runs) {
    std::map<std::string, std::vector<double>> figures;
    for (int i = 0; i < runs; ++i) {
        for (const char* what : {"egl-display", "probe", "check", "check-probing"}) {
            std::array<int, 2> ends{};
            if (pipe(ends.data()) != 0) return figures;
            const pid_t child = fork();
            if (child == 0) {
                dup2(ends[1], 1);
                execl(self, self, "--cold", what, static_cast<char*>(nullptr));
                _exit(127);
            }
            close(ends[1]);
            std::string text;
            std::array<char, 512> buffer{};
            for (ssize_t got; (got = read(ends[0], buffer.data(), buffer.size())) > 0;)
                text.append(buffer.data(), static_cast<std::size_t>(got));
            close(ends[0]);
            waitpid(child, nullptr, 0);
            char name[64];
            double value = 0;
            for (const char* line = text.c_str();
                 std::sscanf(line, "%63s %lf", name, &value) == 2;) {
                figures[name].push_back(value);
                line = std::strchr(line, '\n');
                if (!line) break;
                ++line;
            }
        }
    }
    return figures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double warm_cheap_signals_us() {
    std::vector<double> times;
    for (int i = 0; i < 1000; ++i) {
        const auto start = Clock::now();
        (void)morvik::shell::cheap_gl_signals();
        times.push_back(ms_since(start) * 1000);
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--cold") {
        cold_run(argv[2]);
        return 0;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;

    const auto signals = morvik::shell::cheap_gl_signals();
    const auto renderer = morvik::shell::probe_gl_renderer();
    std::printf("this machine: Mesa's software switch %s, GPU device %s, GL renderer %s\n",
                signals.software_requested ? "on" : "off", signals.gpu_device ? "yes" : "none",
                renderer ? ("\"" + *renderer + "\"").c_str() : "none");
    std::printf("decision: compositing %s%s\n",
                morvik::graphics::choose_compositing(signals) == Compositing::off
                    ? "off"
                    : "as WebKit decides",
                morvik::graphics::needs_renderer(signals) ? " (from the renderer)"
                                                          : " (no GL context made)");
    std::printf("  (had it probed: compositing %s)\n",
                morvik::graphics::software_renderer(renderer.value_or("")) || !renderer
                    ? "off"
                    : "as WebKit decides");

    const auto figures = cold_runs(argv[0], runs);
    auto show = [&](const char* name, const char* label) {
        auto it = figures.find(name);
        if (it == figures.end()) return;
        const auto [low, high] = std::minmax_element(it->second.begin(), it->second.end());
        std::printf("  %-58s %8.3f ms  (%.3f to %.3f)\n", label, median(it->second), *low, *high);
    };
    std::printf("candidate signals, cold, fresh process each, median of %d:\n", runs);
    std::printf("  %-58s %8.3f ms\n", "Mesa's switch and the device nodes (warm)",
                warm_cheap_signals_us() / 1000);
    show("egl-display", "EGL surfaceless display initialised (driver loaded)");
    show("probe", "EGL context made current, GL_RENDERER read, torn down");
    std::printf("main thread at start-up, cold, median of %d:\n", runs);
    show("check", "the check as this machine takes it");
    show("answer", "its answer taken when the web view is made");
    show("check-probing", "the check with a GPU device (probe's thread started)");
    show("answer-probing", "its answer taken at once (the probe still runs)");
    show("probe-left", "  (the probe's own time after that, off the main thread)");
    return 0;
}
