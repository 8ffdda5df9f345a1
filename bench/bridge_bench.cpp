// Native cost of one call that the access check refuses, on each carrier, from
// the request or message as the web view hands it over to the reply that goes
// back (the reply is only stored here; the shell's hop to the GUI thread and
// WebKit's own work are not part of it).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/message_carrier.hpp"
#include "bridge/reply_scripts.hpp"
#include "bridge/scheme_carrier.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace morvik;
using namespace morvik::bridge;

constexpr std::string_view invoke_key = testing::test_invoke_key;

// Key-mismatch lines are still written, only not kept.
struct Fixture : testing::BridgeFixture<testing::InlineTasks> {
    Fixture() : BridgeFixture([](std::string_view) {}) {}
};

Caller main_caller() {
    return Caller{"main", [] { return std::string("main"); }};
}

// The headers WebKitGTK hands over for the page's fetch of a refused command.
HeaderMap page_headers() {
    HeaderMap headers;
    headers.add("Accept", "*/*");
    headers.add("Content-Type", "application/json");
    headers.add("Corva-Callback", "2841955610");
    headers.add("Corva-Error", "1029384756");
    headers.add("Corva-Invoke-Key", std::string(invoke_key));
    headers.add("Origin", "https://dashboard.morvik.app");
    headers.add("Referer", "https://dashboard.morvik.app/");
    headers.add("User-Agent",
                "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)");
    return headers;
}

void BM_SchemeCarrierRefusedCall(benchmark::State& state) {
    Fixture fixture;
    const HeaderMap headers = page_headers();
    std::optional<SchemeResponse> last;
    for (auto _ : state) {
        SchemeRequest request{"POST", "ipc://localhost/plugin%3Awindow%7Ctitle", headers,
                              [](const BodyReady& ready) { ready(Bytes("{}")); }};
        handle_scheme_request(
            fixture.intake, std::move(request), main_caller(),
            [&](SchemeResponse response) { last = std::move(response); }, [] {});
        benchmark::DoNotOptimize(last);
    }
    if (!last || last->body != "\"Command plugin:window|title not allowed by ACL\"") {
        state.SkipWithError("unexpected reply");
    }
}
BENCHMARK(BM_SchemeCarrierRefusedCall);

void BM_MessageCarrierRefusedCall(benchmark::State& state) {
    Fixture fixture;
    const std::string text =
        R"({"cmd":"plugin:window|title","callback":2841955610,"error":1029384756,"payload":{},)"
        R"("options":{"customProtocolIpcBlocked":true},"__CORVA_INVOKE_KEY__":")" +
        std::string(invoke_key) + "\"}";
    const auto page = Url::parse("https://dashboard.morvik.app/").value();
    std::string last;
    for (auto _ : state) {
        handle_message(
            fixture.intake, text, page, main_caller(),
            [&](std::string script) { last = std::move(script); }, fixture.channels);
        benchmark::DoNotOptimize(last);
    }
    if (last.find("not allowed by ACL") == std::string::npos) state.SkipWithError(last.c_str());
}
BENCHMARK(BM_MessageCarrierRefusedCall);

// A call dropped for a wrong key: the cost a page without the key can impose.
void BM_SchemeCarrierWrongKey(benchmark::State& state) {
    Fixture fixture;
    HeaderMap headers = page_headers();
    headers.set("Corva-Invoke-Key", "AAAAAAAAAAAAAAAAAAAA");
    int drops = 0;
    for (auto _ : state) {
        SchemeRequest request{"POST", "ipc://localhost/plugin%3Awindow%7Ctitle", headers, {}};
        handle_scheme_request(
            fixture.intake, std::move(request), main_caller(), [](SchemeResponse) {},
            [&] { ++drops; });
    }
    benchmark::DoNotOptimize(drops);
}
BENCHMARK(BM_SchemeCarrierWrongKey);

void BM_CallbackScriptLargeArray(benchmark::State& state) {
    const std::string value =
        "[\"" + std::string(static_cast<std::size_t>(state.range(0)), 'a') + "\"]";
    for (auto _ : state) {
        auto script = callback_script(1, value);
        benchmark::DoNotOptimize(script);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(value.size()));
}
BENCHMARK(BM_CallbackScriptLargeArray)->Arg(1 << 10)->Arg(1 << 20);

}  // namespace
