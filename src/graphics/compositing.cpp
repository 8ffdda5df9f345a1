/*
 * Turns the gathered GL signals into a choice for or against GL compositing, and into which WebKit
 * switches are set at process start. choose_compositing gives the machine's answer, asking
 * needs_renderer about the cheap signals first and software_renderer about the renderer string
 * after. The three sets_ functions form a chain, each narrower than the one it calls: the GPU
 * answers need the shared-memory switch, which needs the compositing switch. No state is kept
 * here; each result follows from the arguments.
 */
#include "graphics/compositing.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "context/automation.hpp"

namespace morvik::graphics {
namespace {

char lower(char c) {
    // tolower takes an unsigned char value or EOF, so a char that may be negative has to be cast
    // first.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool contains_ignoring_case(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char x, char y) { return lower(x) == lower(y); }) != text.end();
}

// Renderer strings of software rasterizers, as their drivers spell them:
// Mesa's llvmpipe, softpipe, OpenSWR and classic swrast, Google's
// SwiftShader, and Windows' WARP behind WSL's d3d12 driver. A real driver's
// string may name LLVM (radeonsi's does), so LLVM alone says nothing.
constexpr std::array<std::string_view, 8> software_names = {
    "llvmpipe",
    "softpipe",
    "swr (",
    "swrast",
    "software rasterizer",
    "software renderer",
    "swiftshader",
    "microsoft basic render driver",
};

}  // namespace

bool mesa_switch_on(std::optional<std::string_view> value) {
    if (!value) return false;
    for (std::string_view on : {"1", "true", "y", "yes"})
        if (equals_ignoring_case(*value, on)) return true;
    return false;
}

bool software_renderer(std::string_view renderer) {
    return std::any_of(software_names.begin(), software_names.end(), [&](std::string_view name) {
        return contains_ignoring_case(renderer, name);
    });
}

bool needs_renderer(const GlSignals& signals) {
    return !signals.software_requested && signals.gpu_device;
}

Compositing choose_compositing(const GlSignals& signals) {
    if (!needs_renderer(signals)) return Compositing::off;
    // A context that names no renderer is no GL to rely on.
    if (!signals.renderer || signals.renderer->empty()) return Compositing::off;
    return software_renderer(*signals.renderer) ? Compositing::off : Compositing::webkit_default;
}

Compositing web_view_compositing(Compositing machine, bool controlled_by_automation) {
    return controlled_by_automation ? Compositing::webkit_default : machine;
}

bool sets_compositing_switch(const SwitchSignals& signals) {
    if (signals.user_value) return false;
    if (context::automation_requested(signals.automation)) return false;
    if (signals.fixed) return *signals.fixed == Compositing::off;
    // With a GPU device and no probe yet, choose_compositing would answer off merely because the
    // renderer is still nullopt. Asking needs_renderer first keeps "not known yet" from counting
    // as "no hardware GL".
    return !needs_renderer(signals.cheap) && choose_compositing(signals.cheap) == Compositing::off;
}

bool sets_shared_memory_switch(const SwitchSignals& signals) {
    if (signals.user_shared_memory || signals.user_dmabuf_renderer) return false;
    return sets_compositing_switch(signals);
}

bool sets_gpu_answers(const SwitchSignals& signals) {
    if (signals.user_render_device || signals.user_nvidia_check) return false;
    // The chain alone does not ensure this: a build fixed to off sets the shared-memory switch
    // even where a GPU device exists.
    if (signals.cheap.gpu_device) return false;
    return sets_shared_memory_switch(signals);
}

}  // namespace morvik::graphics
