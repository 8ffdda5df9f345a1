#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether web views composite their pages through GL, decided once at
// start-up from what the machine shows of its GL. Where GL would come from a
// software rasterizer, compositing through it costs memory and start-up time
// and gives nothing: the CPU paints either way.
namespace morvik::graphics {

// What the shell gathers about the machine's GL.
struct GlSignals {
    // Mesa is told to render in software (LIBGL_ALWAYS_SOFTWARE).
    bool software_requested = false;
    // A GPU device node this user can open: a DRM render node, or the device
    // of NVIDIA's own driver, whose GL needs no render node.
    bool gpu_device = false;
    // The renderer string of a GL context made on that device; nullopt when
    // none could be made.
    std::optional<std::string> renderer;
};

enum class Compositing {
    // WebKit's own choice: accelerated compositing through GL.
    webkit_default,
    // Off: pages are painted on the CPU and shown as images; WebGL still
    // renders through GL.
    off,
};

// How Mesa reads a boolean switch such as LIBGL_ALWAYS_SOFTWARE: "1",
// "true", "y" and "yes" (any case) turn it on; anything else, or no value,
// leaves it off.
bool mesa_switch_on(std::optional<std::string_view> value);

// Whether a GL renderer string names a software rasterizer (llvmpipe,
// softpipe, SwiftShader, WARP, ...), also when a virtual GPU forwards to one
// on its host ("virgl (LLVMPIPE ...)").
bool software_renderer(std::string_view renderer);

// Whether the cheap signals leave the question open, so that a GL context is
// worth making for its renderer string: only then is there a device that
// could give hardware GL.
bool needs_renderer(const GlSignals& signals);

// Compositing is turned off when there is no hardware GL: Mesa is told to
// render in software, there is no GPU device, no context can be made on it,
// or the context's renderer is a software one. Otherwise WebKit's default
// stays, since only a GPU makes compositing smooth.
Compositing choose_compositing(const GlSignals& signals);

// What one web view gets of the machine's answer. A web view that WebDriver
// drives keeps WebKit's default: WebKitGTK's screenshot command waits for a
// composited frame and never answers without one.
Compositing web_view_compositing(Compositing machine, bool controlled_by_automation);

// WebKit's own switch: set to anything but "0", no process of WebKit's makes
// a GL context or an EGL display for compositing, which spares most of the
// web context's creation and of the web process's start. Every process
// started with it inherits it.
inline constexpr const char* webkit_compositing_switch = "WEBKIT_DISABLE_COMPOSITING_MODE";

// WebKit's switch that keeps the page's buffers in shared memory: set to
// anything but "0", a web process starts without setting up buffers it would
// hand over through the GPU. With compositing off no buffer goes through the
// GPU anyway; WebGL still draws through the web process's own display.
inline constexpr const char* webkit_shared_memory_switch = "WEBKIT_DMABUF_RENDERER_FORCE_SHM";

// WebKit's switch for its whole buffer renderer; a user who set it chose
// how the buffers go.
inline constexpr const char* webkit_dmabuf_renderer_switch = "WEBKIT_DISABLE_DMABUF_RENDERER";

// Left to itself, WebKit's window process loads the GL driver when it starts
// a web process, only to tell that process two things: the render node of
// the GPU (WebKit asks an EGL display of the desktop for it) and, in
// Debian's build, whether the driver is NVIDIA's (it makes a GL context and
// reads the vendor). Where there is no GPU device at all, Morvik answers
// both itself: a render node that is no GPU's, and "not NVIDIA", so that the
// driver (tens of MiB, most of it LLVM's) is never loaded there.
inline constexpr const char* webkit_render_device_variable = "WEBKIT_WEB_RENDER_DEVICE_FILE";
inline constexpr const char* webkit_nvidia_check_switch = "WEBKIT_FORCE_DMABUF_RENDERER";
// The render node given: a device every system has that no GPU driver
// takes, so a page's video, the one thing that would ask for a GPU buffer
// with compositing off, finds none and draws without one, as it does when
// the GL driver reports no render node.
inline constexpr const char* no_render_device = "/dev/null";

// What the process start shows, before any thread or child process exists.
struct SwitchSignals {
    // The cheap signals alone: the renderer is never probed this early.
    GlSignals cheap;
    // The answer a test build is fixed to, instead of the machine's.
    std::optional<Compositing> fixed;
    // The switch as the user's environment gives it.
    std::optional<std::string_view> user_value;
    // CORVA_WEBVIEW_AUTOMATION as the user's environment gives it.
    std::optional<std::string_view> automation;
    // The shared-memory switch and the buffer renderer's switch as the
    // user's environment gives them.
    std::optional<std::string_view> user_shared_memory;
    std::optional<std::string_view> user_dmabuf_renderer;
    // The render node and the NVIDIA check's switch as the user's
    // environment gives them.
    std::optional<std::string_view> user_render_device;
    std::optional<std::string_view> user_nvidia_check;
};

// Whether Morvik sets WebKit's switch for itself: only when the cheap
// signals (or the test build) already say there is no hardware GL. A machine
// whose answer needs the GL probe keeps the per-view setting, since the
// probe's answer comes after the first web context. A value the user set,
// either way, stays and decides; a process that WebDriver may drive keeps
// compositing, since WebKitGTK's screenshot waits for a composited frame.
bool sets_compositing_switch(const SwitchSignals& signals);

// Whether Morvik sets the shared-memory switch for itself: only together
// with the compositing switch, and never over the user's own choice of
// either buffer switch.
bool sets_shared_memory_switch(const SwitchSignals& signals);

// Whether Morvik answers WebKit's two GPU questions itself: only together
// with the shared-memory switch (with which no buffer of a page goes through
// the GPU), only where there is no GPU device to ask about, and never over a
// value the user set for either.
bool sets_gpu_answers(const SwitchSignals& signals);

}  // namespace morvik::graphics
