#include <string>

#include <benchmark/benchmark.h>

#include "acl/catalogue.hpp"
#include "acl/dispatch.hpp"

namespace {

using namespace morvik;
using namespace morvik::acl;

Authority program_authority() {
    Catalogue catalogue = build_catalogue();
    GrantTable table = build_grant_table(catalogue);
    return Authority(std::move(catalogue), std::move(table));
}

CallOrigin dashboard_origin() {
    auto parsed = Url::parse("https://dashboard.morvik.app/");
    if (!parsed) throw std::runtime_error(parsed.error());
    return RemoteOrigin{std::move(*parsed)};
}

// An admitted call: a local page in main, with the one entry copied out.
void BM_ResolveGrantedLocal(benchmark::State& state) {
    const Authority authority = program_authority();
    const CallOrigin origin = LocalOrigin{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            authority.resolve("plugin:window|internal_toggle_maximize", "main", "main", origin));
    }
}
BENCHMARK(BM_ResolveGrantedLocal);

// The dashboard's case: the key is found, its one entry is local.
void BM_ResolveRefusedRemote(benchmark::State& state) {
    const Authority authority = program_authority();
    const CallOrigin origin = dashboard_origin();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            authority.resolve("plugin:window|internal_toggle_maximize", "main", "main", origin));
    }
}
BENCHMARK(BM_ResolveRefusedRemote);

// The whole decision for a refused dashboard call: lock, label read, resolve,
// split, and the refusal text.
void BM_DispatchRefusedRemote(benchmark::State& state) {
    const SharedAuthority shared(program_authority());
    const CallOrigin origin = dashboard_origin();
    const auto label = [] { return std::string("main"); };
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            dispatch(shared, "plugin:window|internal_toggle_maximize", label, "main", origin));
    }
}
BENCHMARK(BM_DispatchRefusedRemote);

}  // namespace
