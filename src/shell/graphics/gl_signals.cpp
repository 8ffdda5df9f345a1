/*
 * Finds out how this machine can draw with GL, cheaply from the environment and device nodes or by
 * asking a short-lived EGL context for its renderer. The start-up path reads its signals first,
 * then sets WebKit's switches in steps, each only where the one before succeeded. The later check
 * gets the cheap signals together with the probe as a function to run. A fixed mode skips both the
 * cheap signals and the probe.
 */
#include "shell/graphics/gl_signals.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "context/automation.hpp"

namespace morvik::shell {
namespace {

struct DirCloser {
    void operator()(DIR* folder) const noexcept { closedir(folder); }
};

// access() asks about the real user's rights without opening the node. A missing node and one that
// lacks read or write permission both give false.
bool openable(const std::string& path) {
    return access(path.c_str(), R_OK | W_OK) == 0;
}

// A DRM render node (/dev/dri/renderD128, ...) this user may open; a GPU
// driver that renders has one. NVIDIA's own driver can give GL through its
// device alone.
bool gpu_device_present() {
    if (openable("/dev/nvidiactl")) return true;
    std::unique_ptr<DIR, DirCloser> folder(opendir("/dev/dri"));
    if (!folder) return false;
    while (const dirent* entry = readdir(folder.get())) {
        // renderD128 passes the prefix test and is tried as /dev/dri/renderD128; card0 does not. A
        // node this user may not open does not end the search, as another GPU's may follow.
        if (std::string_view(entry->d_name).starts_with("renderD") &&
            openable(std::string("/dev/dri/") + entry->d_name))
            return true;
    }
    return false;
}

// Compares whole names between spaces, because one name can begin another: looking for
// EGL_KHR_image in "EGL_KHR_image_base EGL_KHR_image" passes over the first and matches the
// second. A null list, which eglQueryString gives on failure, holds nothing.
bool has_extension(const char* list, std::string_view name) {
    if (!list) return false;
    for (std::string_view rest(list); !rest.empty();) {
        const auto end = rest.find(' ');
        if (rest.substr(0, end) == name) return true;
        // The last name has no space after it. Without this exit npos + 1 would wrap to 0, nothing
        // would be cut off, and the loop would not end.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// An off-screen EGL display: Mesa's surfaceless platform (it takes the GPU's
// render node, or falls back to its software rasterizer), else the first EGL
// device, else the default display.
EGLDisplay off_screen_display() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (has_extension(client, "EGL_MESA_platform_surfaceless"))
        return eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (has_extension(client, "EGL_EXT_platform_device") &&
        has_extension(client, "EGL_EXT_device_enumeration")) {
        auto query_devices =
            reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT device = nullptr;
        EGLint count = 0;
        // Asks for one device at most. If the query is missing, fails or finds none, the default
        // display below is used.
        if (query_devices && query_devices(1, &device, &count) && count > 0)
            return eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// One initialised display with a current context, undone in reverse order.
class ProbeContext {
  public:
    ProbeContext() = default;
    // A copy would destroy the same EGL handles a second time.
    ProbeContext(const ProbeContext&) = delete;
    ProbeContext& operator=(const ProbeContext&) = delete;
    // Undoes whatever make_current got done, also when it failed part-way. The context is released
    // first because EGL puts off destroying a context or surface that is still current.
    ~ProbeContext() {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        eglTerminate(display_);
        eglReleaseThread();
    }

    bool make_current() {
        EGLDisplay display = off_screen_display();
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
        // Stored only once initialised, so the destructor does not terminate a display that failed
        // to start. The context and surface are likewise kept in members from the moment they are
        // made.
        display_ = display;
        // eglCreateContext makes a context for the API bound to this thread, so the binding has to
        // come first.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return false;
        const char* extensions = eglQueryString(display_, EGL_EXTENSIONS);
        const bool surfaceless = has_extension(extensions, "EGL_KHR_surfaceless_context");
        // A surface type of 0 is met by any config. Leaving the attribute out would mean
        // EGL_WINDOW_BIT, which configs of an off-screen display may lack.
        const EGLint config_attributes[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
                                            EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        if (!eglChooseConfig(display_, config_attributes, &config, 1, &found) || found < 1)
            return false;
        const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, context_attributes);
        if (context_ == EGL_NO_CONTEXT) return false;
        if (!surfaceless) {
            // One pixel is enough: the surface is there only to make the context current, and
            // nothing is drawn.
            const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface_ = eglCreatePbufferSurface(display_, config, size);
            if (surface_ == EGL_NO_SURFACE) return false;
        }
        // With surfaceless contexts surface_ is still EGL_NO_SURFACE here, which that extension
        // allows.
        return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
    }

  private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
};

// glGetString, taken through EGL so that the program links no GL library.
using GetString = const unsigned char* (*)(unsigned int);
constexpr unsigned int gl_renderer = 0x1F01;  // GL_RENDERER

// Keeps an unset variable (nullopt) apart from one that is set but empty.
std::optional<std::string_view> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

}  // namespace

StartSwitches set_compositing_switch_at_start(std::optional<graphics::Compositing> fixed) {
    // Read in full before the first setenv, so the decisions below see the user's environment and
    // not the values added here.
    const graphics::SwitchSignals signals{
        .cheap = fixed ? graphics::GlSignals{} : cheap_gl_signals(),
        .fixed = fixed,
        .user_value = variable(graphics::webkit_compositing_switch),
        .automation = variable(context::automation_variable),
        .user_shared_memory = variable(graphics::webkit_shared_memory_switch),
        .user_dmabuf_renderer = variable(graphics::webkit_dmabuf_renderer_switch),
        .user_render_device = variable(graphics::webkit_render_device_variable),
        .user_nvidia_check = variable(graphics::webkit_nvidia_check_switch),
    };
    StartSwitches set;
    // The final 0 makes setenv keep a value that is already there, and it still returns 0 then.
    // Leaving the user's own variables alone is therefore decided by the sets_ functions, from
    // `signals`.
    if (graphics::sets_compositing_switch(signals))
        set.compositing = setenv(graphics::webkit_compositing_switch, "1", 0) == 0;
    // Only beside the compositing switch: a web process that composites
    // keeps WebKit's own choice of buffers.
    if (set.compositing && graphics::sets_shared_memory_switch(signals))
        set.shared_memory = setenv(graphics::webkit_shared_memory_switch, "1", 0) == 0;
    if (set.shared_memory && graphics::sets_gpu_answers(signals)) {
        // Both variables are tried even if the first fails, but the flag needs both calls to
        // succeed.
        const bool device =
            setenv(graphics::webkit_render_device_variable, graphics::no_render_device, 0) == 0;
        const bool check = setenv(graphics::webkit_nvidia_check_switch, "1", 0) == 0;
        set.gpu_answers = device && check;
    }
    return set;
}

graphics::GlSignals cheap_gl_signals() {
    graphics::GlSignals signals;
    const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    signals.software_requested = graphics::mesa_switch_on(
        software ? std::optional<std::string_view>(software) : std::nullopt);
    signals.gpu_device = gpu_device_present();
    return signals;
}

std::optional<std::string> probe_gl_renderer() {
    ProbeContext context;
    if (!context.make_current()) return std::nullopt;
    auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
    if (!get_string) return std::nullopt;
    const unsigned char* renderer = get_string(gl_renderer);
    if (!renderer) return std::nullopt;
    // The string belongs to the GL driver, so it is copied before `context` is torn down on
    // return.
    return std::string(reinterpret_cast<const char*>(renderer));
}

std::unique_ptr<graphics::CompositingCheck> start_compositing_check(
    std::optional<graphics::Compositing> fixed) {
    // A fixed mode is the answer at once; otherwise the probe is passed on uncalled, since it is
    // too slow to run here.
    if (fixed) return std::make_unique<graphics::CompositingCheck>(*fixed);
    return std::make_unique<graphics::CompositingCheck>(cheap_gl_signals(), probe_gl_renderer);
}

}  // namespace morvik::shell
