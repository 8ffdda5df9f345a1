// URL parsing runs on every bridge call (the Origin header and the command
// key's path); URL patterns run for each remote grant entry.
#include <benchmark/benchmark.h>

#include <string>

#include "acl/glob.hpp"
#include "acl/url_pattern.hpp"
#include "common/url.hpp"

namespace {

using morvik::Url;
using morvik::acl::UrlPattern;

void BM_ParseOrigin(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Url::parse("https://dashboard.morvik.app"));
}
BENCHMARK(BM_ParseOrigin);

void BM_ParseCommandUrl(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Url::parse("ipc://localhost/plugin%3Awindow%7Ctitle"));
}
BENCHMARK(BM_ParseCommandUrl);

void BM_ParseInternationalHost(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Url::parse("https://m\xC3\xBCnchen.example/stra\xC3\x9F"
                       "e?q=1"));
}
BENCHMARK(BM_ParseInternationalHost);

void BM_ResolveRelative(benchmark::State& state) {
    const auto base = *Url::parse("https://dashboard.morvik.app/app/view/index.html");
    for (auto _ : state) benchmark::DoNotOptimize(Url::parse("../assets/./main.js?v=2", base));
}
BENCHMARK(BM_ResolveRelative);

void BM_PatternMatch(benchmark::State& state) {
    const auto pattern = *UrlPattern::parse("https://*.morvik.app/app/:rest*");
    const auto url = *Url::parse("https://dashboard.morvik.app/app/view/index.html?x=1");
    for (auto _ : state) benchmark::DoNotOptimize(pattern.matches(url));
}
BENCHMARK(BM_PatternMatch);

// Many wildcards against a long path that does not match: grows with the
// path's length times the pattern's, never exponentially.
void BM_PatternManyWildcards(benchmark::State& state) {
    std::string source = "https://x/";
    for (int i = 0; i < 12; ++i) source += "*a";
    source += "b";
    const auto pattern = *UrlPattern::parse(source);
    const auto url =
        *Url::parse("https://x/" + std::string(static_cast<std::size_t>(state.range(0)), 'a'));
    for (auto _ : state) benchmark::DoNotOptimize(pattern.matches(url));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PatternManyWildcards)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

void BM_Glob(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(morvik::acl::glob_match("main", "main"));
}
BENCHMARK(BM_Glob);

}  // namespace
