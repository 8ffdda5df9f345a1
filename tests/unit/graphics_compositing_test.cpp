/*
 * Checks, mostly in tables, how a machine's GL signals become a compositing choice and how that
 * choice reaches WebKit. Renderer strings and Mesa's switch are judged first; choose_compositing
 * turns the signals into one answer, and needs_renderer tells whether the renderer has to be asked
 * for. The switch functions then tell what Morvik sets for the process at its start, where
 * automation and the user's own values win. CompositingCheck comes last: it answers at once where
 * it can, and otherwise hands the answer to a callback. Its probe is passed in as a function, so a
 * test decides what it finds and when.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/compositing.hpp"
#include "graphics/compositing_check.hpp"

namespace morvik::graphics {
namespace {

// --- Renderer strings ------------------------------------------------------

struct RendererCase {
    std::string_view renderer;
    bool software;
};

class Renderer : public ::testing::TestWithParam<RendererCase> {};

TEST_P(Renderer, TellsSoftwareRasterizersFromGpus) {
    EXPECT_EQ(software_renderer(GetParam().renderer), GetParam().software) << GetParam().renderer;
}

// The rasterizer's name counts wherever it stands and in either letter case: virgl with "LLVMPIPE"
// inside is software, the bare "virgl" is not. The word LLVM alone proves nothing, since the
// SVGA3D and Radeon strings carry it too.
INSTANTIATE_TEST_SUITE_P(
    Strings, Renderer,
    ::testing::Values(
        // Mesa's software rasterizers, old and new
        RendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        RendererCase{"llvmpipe (LLVM 19.1.7, 128 bits)", true}, RendererCase{"softpipe", true},
        RendererCase{"SWR (LLVM 10.0.0, 256 bits)", true},
        RendererCase{"Software Rasterizer", true},
        // GL on Vulkan on lavapipe, and a virtual GPU whose host renders in software
        RendererCase{"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
        RendererCase{"virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", true},
        // Google's and Microsoft's
        RendererCase{"Google SwiftShader", true},
        RendererCase{
            "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)",
            true},
        RendererCase{"D3D12 (Microsoft Basic Render Driver)", true},
        // Virtual GPUs backed by the host's GPU
        RendererCase{"SVGA3D; build: RELEASE;  LLVM;", false}, RendererCase{"virgl", false},
        RendererCase{"virgl (AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49))", false},
        RendererCase{"D3D12 (NVIDIA GeForce RTX 3060)", false},
        // Real drivers; radeonsi names LLVM, which is no software rasterizer
        RendererCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        RendererCase{"AMD Radeon RX 6800 XT (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
                     false},
        RendererCase{"NVIDIA GeForce RTX 3080/PCIe/SSE2", false}, RendererCase{"NV167", false},
        RendererCase{"V3D 4.2", false}, RendererCase{"Mali-G52 (Panfrost)", false},
        RendererCase{"Adreno (TM) 618", false}));

// --- Mesa's software switch --------------------------------------------------

struct SwitchCase {
    // nullopt is a variable that is not set, "" one that is set to nothing; both leave the switch
    // off.
    std::optional<std::string_view> value;
    bool on;
};

class MesaSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(MesaSwitch, ReadsItAsMesaDoes) {
    EXPECT_EQ(mesa_switch_on(GetParam().value), GetParam().on);
}

// Another number such as "2", or the word "on", does not count as yes. A looser reading would turn
// compositing off on machines where Mesa goes on using the GPU.
INSTANTIATE_TEST_SUITE_P(Values, MesaSwitch,
                         ::testing::Values(SwitchCase{std::nullopt, false}, SwitchCase{"", false},
                                           SwitchCase{"1", true}, SwitchCase{"true", true},
                                           SwitchCase{"TRUE", true}, SwitchCase{"y", true},
                                           SwitchCase{"Yes", true}, SwitchCase{"0", false},
                                           SwitchCase{"false", false}, SwitchCase{"no", false},
                                           SwitchCase{"2", false}, SwitchCase{"on", false}));

// --- The decision ------------------------------------------------------------

struct CompositingCase {
    std::string_view name;
    // The braces in the rows give, in this order: Mesa was told to render in software, a GPU
    // device is there, the renderer's name. A missing name means that it was not asked for or that
    // no context came up.
    GlSignals signals;
    // Whether the renderer's name has to be asked for. In the rows this follows from the two flags
    // alone: true with a device and without Mesa's software switch, even if a name is already
    // filled in.
    bool probe;
    Compositing expected;
};

class CompositingDecision : public ::testing::TestWithParam<CompositingCase> {};

// Both functions get the same signals, so the rows also show that a skipped probe loses nothing:
// wherever probe is false, the choice is off without any name.
TEST_P(CompositingDecision, TurnsCompositingOffWithoutHardwareGl) {
    const auto& c = GetParam();
    EXPECT_EQ(needs_renderer(c.signals), c.probe) << c.name;
    EXPECT_EQ(choose_compositing(c.signals), c.expected) << c.name;
}

// Doubt ends in off: a device without a context, or with an empty renderer string, is no proof of
// hardware GL. A name gives WebKit's default only if it is not a software rasterizer's, as
// "SVGA3D; build: RELEASE;  LLVM;" does and "virgl (LLVMPIPE (LLVM 15.0.6))" does not.
INSTANTIATE_TEST_SUITE_P(
    Machines, CompositingDecision,
    ::testing::Values(
        CompositingCase{"no render node", {false, false, std::nullopt}, false, Compositing::off},
        CompositingCase{
            "render node, but no GL context", {false, true, std::nullopt}, true, Compositing::off},
        CompositingCase{
            "render node, a context without a renderer", {false, true, ""}, true, Compositing::off},
        CompositingCase{"render node of a 2D-only virtual GPU: llvmpipe",
                        {false, true, "llvmpipe (LLVM 15.0.6, 256 bits)"},
                        true,
                        Compositing::off},
        CompositingCase{"VMware's virtual GPU",
                        {false, true, "SVGA3D; build: RELEASE;  LLVM;"},
                        true,
                        Compositing::webkit_default},
        CompositingCase{"virgl on a host GPU",
                        {false, true, "virgl (Mesa Intel(R) Xe Graphics)"},
                        true,
                        Compositing::webkit_default},
        CompositingCase{"virgl on a software host",
                        {false, true, "virgl (LLVMPIPE (LLVM 15.0.6))"},
                        true,
                        Compositing::off},
        CompositingCase{"a real GPU",
                        {false, true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"},
                        true,
                        Compositing::webkit_default},
        CompositingCase{"a real GPU, but Mesa told to render in software",
                        {true, true, std::nullopt},
                        false,
                        Compositing::off},
        CompositingCase{"Mesa told to render in software, no render node",
                        {true, false, std::nullopt},
                        false,
                        Compositing::off}));

// The second argument says that the view is under automation, and it beats the first: off becomes
// webkit_default. Without automation the choice passes through unchanged.
TEST(WebViewCompositing, AWebViewUnderAutomationKeepsWebKitsDefault) {
    EXPECT_EQ(web_view_compositing(Compositing::off, false), Compositing::off);
    EXPECT_EQ(web_view_compositing(Compositing::webkit_default, false),
              Compositing::webkit_default);
    EXPECT_EQ(web_view_compositing(Compositing::off, true), Compositing::webkit_default);
    EXPECT_EQ(web_view_compositing(Compositing::webkit_default, true), Compositing::webkit_default);
}

// --- Taking the decision at start-up ------------------------------------------

const GlSignals no_gpu{false, false, std::nullopt};
// The state before a probe on a machine with a GPU device: hardware GL is possible but not yet
// known.
const GlSignals gpu_device_only{false, true, std::nullopt};
// The device is present here too, so a row with these signals shows the effect of Mesa's switch
// and not that of a missing device.
const GlSignals software_requested{true, true, std::nullopt};

// --- WebKit's switch, set for the process at its start -------------------------

struct StartCase {
    std::string_view name;
    // What is known without making a GL context. One row fills in a renderer all the same, to show
    // that a known GPU does not set the switch either.
    GlSignals cheap;
    // A build fixed to one choice, which then counts instead of the signals; nullopt lets the
    // signals decide.
    std::optional<Compositing> fixed;
    // The compositing switch as the user set it. Its presence counts, not its value, so "" differs
    // from nullopt and also keeps Morvik from setting it.
    std::optional<std::string_view> user_value;
    std::optional<std::string_view> automation;
    bool sets;
    // The user's shared-memory and buffer-renderer switches, and whether
    // Morvik sets the shared-memory switch (when not given: with the
    // compositing switch).
    std::optional<std::string_view> user_shared_memory = {};
    // Either value, "0" or "1", keeps Morvik from setting the shared-memory switch; the
    // compositing switch is still set.
    std::optional<std::string_view> user_dmabuf_renderer = {};
    std::optional<bool> sets_shared_memory = {};
};

class CompositingSwitchAtStart : public ::testing::TestWithParam<StartCase> {};

// The rows show who decides first: automation and the user's own value stop Morvik, then a fixed
// build has its say, and the quick signals count only after that.
TEST_P(CompositingSwitchAtStart, IsSetOnlyWhereTheQuickCheckFindsNoHardwareGl) {
    const auto& c = GetParam();
    SwitchSignals signals;
    signals.cheap = c.cheap;
    signals.fixed = c.fixed;
    signals.user_value = c.user_value;
    signals.automation = c.automation;
    signals.user_shared_memory = c.user_shared_memory;
    signals.user_dmabuf_renderer = c.user_dmabuf_renderer;
    EXPECT_EQ(sets_compositing_switch(signals), c.sets) << c.name;
    // A row that gives no answer of its own for shared memory expects the same as for compositing,
    // so "no GPU device" checks that both switches are set together.
    EXPECT_EQ(sets_shared_memory_switch(signals), c.sets_shared_memory.value_or(c.sets)) << c.name;
}

// std::nullopt converts to an optional of any type, so this one name fills the columns of
// different types.
constexpr auto none = std::nullopt;

// Two fixed builds contradict their signals, which shows that the build wins: off sets the switch
// although a GPU device is there, and WebKit's default leaves it alone although there is none.
INSTANTIATE_TEST_SUITE_P(
    Starts, CompositingSwitchAtStart,
    ::testing::Values(
        // name, cheap signals, fixed build, the user's switch, automation;
        // whether Morvik sets the switch
        StartCase{"no GPU device", no_gpu, none, none, none, true},
        StartCase{"Mesa told to render in software", software_requested, none, none, none, true},
        StartCase{"user set 0", no_gpu, none, "0", none, false},
        StartCase{"user set 1", no_gpu, none, "1", none, false},
        StartCase{"user set it empty", no_gpu, none, "", none, false},
        StartCase{"automation", no_gpu, none, none, "true", false},
        StartCase{"automation value TRUE asks for no automation", no_gpu, none, none, "TRUE", true},
        StartCase{"automation value 1 asks for no automation", no_gpu, none, none, "1", true},
        // Hardware GL is possible only with a GPU device; then only the probe
        // tells, after the first web context, so the per-view setting stays.
        StartCase{"GPU device: the answer only from the slow probe", gpu_device_only, none, none,
                  none, false},
        StartCase{"hardware GL",
                  {false, true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"},
                  none,
                  none,
                  none,
                  false},
        StartCase{"a test build fixed to off, on a GPU machine", gpu_device_only, Compositing::off,
                  none, none, true},
        StartCase{"a test build fixed to WebKit's default, without a GPU", no_gpu,
                  Compositing::webkit_default, none, none, false},
        StartCase{"a test build fixed to off, under automation", no_gpu, Compositing::off, none,
                  "true", false},
        StartCase{"a test build fixed to off, the user's 0", no_gpu, Compositing::off, "0", none,
                  false},
        // The shared-memory switch goes with the compositing switch, and the
        // user's own buffer switches leave it to WebKit.
        StartCase{"user set the shared-memory switch 0", no_gpu, none, none, none, true, "0", none,
                  false},
        StartCase{"user set the shared-memory switch 1", no_gpu, none, none, none, true, "1", none,
                  false},
        StartCase{"user turned the buffer renderer off", no_gpu, none, none, none, true, none, "1",
                  false},
        StartCase{"user kept the buffer renderer on", no_gpu, none, none, none, true, none, "0",
                  false},
        StartCase{"user set the shared-memory switch, on a GPU machine", gpu_device_only, none,
                  none, none, false, "1", none, false},
        StartCase{"user set the shared-memory switch 0, under automation", no_gpu, none, none,
                  "true", false, "0", none, false}));

// --- WebKit's GPU questions, answered by Morvik where there is no GPU --------

struct GpuAnswersCase {
    std::string_view name;
    GlSignals cheap;
    bool sets;
    // The fields from here on are nullopt by default, so a row can stop early. A row that needs a
    // later field has to write none for those before it, as the automation row does with four.
    std::optional<std::string_view> user_render_device = {};
    std::optional<std::string_view> user_nvidia_check = {};
    std::optional<std::string_view> user_value = {};
    std::optional<std::string_view> user_shared_memory = {};
    std::optional<std::string_view> automation = {};
};

class GpuAnswersAtStart : public ::testing::TestWithParam<GpuAnswersCase> {};

// For a yes, three things must hold together: there is no GPU device, the user has answered
// neither question, and the compositing and shared-memory switches are Morvik's to set. The rows
// that expect false each break one of these.
TEST_P(GpuAnswersAtStart, AreGivenOnlyWithoutAGpuDeviceAndNeverOverTheUsersOwn) {
    const auto& c = GetParam();
    SwitchSignals signals;
    signals.cheap = c.cheap;
    signals.user_value = c.user_value;
    signals.automation = c.automation;
    signals.user_shared_memory = c.user_shared_memory;
    signals.user_render_device = c.user_render_device;
    signals.user_nvidia_check = c.user_nvidia_check;
    EXPECT_EQ(sets_gpu_answers(signals), c.sets) << c.name;
}

// The device flag decides here, not Mesa's switch: {true, false, none} gives true and
// software_requested, which has a device, gives false. A render node set to "" still counts as the
// user's answer.
INSTANTIATE_TEST_SUITE_P(
    Starts, GpuAnswersAtStart,
    ::testing::Values(
        GpuAnswersCase{"no GPU device", no_gpu, true},
        GpuAnswersCase{"no GPU device, Mesa told to render in software", {true, false, none}, true},
        // A render node is there: WebKit finds it itself.
        GpuAnswersCase{"Mesa told to render in software on a GPU", software_requested, false},
        GpuAnswersCase{"GPU device: the answer only from the slow probe", gpu_device_only, false},
        GpuAnswersCase{"user named a render node", no_gpu, false, "/dev/dri/renderD128"},
        GpuAnswersCase{"user set the render node empty", no_gpu, false, ""},
        GpuAnswersCase{"user set the NVIDIA check's switch 0", no_gpu, false, none, "0"},
        GpuAnswersCase{"user set the NVIDIA check's switch 1", no_gpu, false, none, "1"},
        // Only beside the switches that keep every buffer off the GPU.
        GpuAnswersCase{"user set compositing on", no_gpu, false, none, none, "0"},
        GpuAnswersCase{"user set the shared-memory switch 0", no_gpu, false, none, none, none, "0"},
        GpuAnswersCase{"automation", no_gpu, false, none, none, none, none, "true"}));

// The answer is known from the constructor on, so it comes back as the result and the callback
// stays unused. A caller gets the answer one way or the other, not both.
TEST(CompositingCheck, AFixedBuildAnswersAtOnceAndProbesNothing) {
    CompositingCheck check(Compositing::webkit_default);
    bool late = false;
    EXPECT_EQ(check.answer_or_later([&](Compositing) { late = true; }),
              Compositing::webkit_default);
    // This runs before late is looked at, so a callback made during the wait would be noticed as
    // well.
    EXPECT_EQ(check.wait(), Compositing::webkit_default);
    EXPECT_FALSE(late);
}

TEST(CompositingCheck, WithoutAGpuDeviceItAnswersAtOnceAndMakesNoContext) {
    // Atomic because a probe can run on another thread than the test's.
    std::atomic<bool> probed = false;
    // This probe would report hardware GL, so running it against the rule could show in the answer
    // too, not just in the flag.
    CompositingCheck check(no_gpu, [&]() -> std::optional<std::string> {
        probed = true;
        return "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    });
    EXPECT_EQ(check.answer_or_later([](Compositing) {}), Compositing::off);
    EXPECT_FALSE(probed);
}

struct LateCase {
    std::optional<std::string> renderer;
    Compositing expected;
};

class CompositingCheckProbing : public ::testing::TestWithParam<LateCase> {};

// The probe is held back until the test lets it go, which fixes the order: the caller asks and
// gets no answer, then the probe ends and the callback receives one. Without this gate a quick
// probe could finish first, and the test would fail now and then.
TEST_P(CompositingCheckProbing, AnAnswerAfterTheWebViewIsMadeIsHandedOverWhenItComes) {
    std::promise<void> go;
    // A shared_future can be copied, and so can the lambda that captures it; with a plain future
    // the lambda could only be moved.
    auto released = go.get_future().share();
    CompositingCheck check(gpu_device_only, [released, renderer = GetParam().renderer] {
        released.wait();
        return renderer;
    });
    // A promise takes one value and throws on a second, so an answer handed over twice does not
    // pass unnoticed.
    std::promise<Compositing> handed;
    // This returns while the probe is still blocked, so the probe must not run on the calling
    // thread: it would wait there for a release that comes only further down.
    EXPECT_EQ(check.answer_or_later([&](Compositing answer) { handed.set_value(answer); }),
              std::nullopt);
    go.set_value();
    auto answer = handed.get_future();
    // The limit turns a callback that never comes into a failure. Because this is an ASSERT, the
    // test ends here and does not hang in get() below.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), GetParam().expected);
    EXPECT_EQ(check.wait(), GetParam().expected);
    // The probe's text itself is kept in the signals, nullopt included, and not just the choice
    // that follows from it.
    EXPECT_EQ(check.signals().renderer, GetParam().renderer);
    // Known now: given at once, and nothing is kept for later.
    bool late = false;
    EXPECT_EQ(check.answer_or_later([&](Compositing) { late = true; }), GetParam().expected);
    EXPECT_FALSE(late);
}

INSTANTIATE_TEST_SUITE_P(Renderers, CompositingCheckProbing,
                         ::testing::Values(LateCase{"llvmpipe (LLVM 15.0.6, 256 bits)",
                                                    Compositing::off},
                                           LateCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                                                    Compositing::webkit_default},
                                           LateCase{std::nullopt, Compositing::off}));

}  // namespace
}  // namespace morvik::graphics
