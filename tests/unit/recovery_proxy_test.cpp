/*
 * Checks how a failed load is put down to a proxy and what the user then sees. The error is
 * classified first, then through_proxy turns a connection's failure into the proxy's when the
 * connection went to one, and page_for_failure picks the page for that class. A separate check
 * recognises a failed https tunnel from the scheme, status and header count alone. The last test
 * covers the wording and escaping of the proxy's page.
 */
#include <gtest/gtest.h>

#include <string>

#include "recovery/error_page.hpp"
#include "recovery/load_failure.hpp"

namespace morvik::recovery {
namespace {

struct ProxyErrorCase {
    LoadError error;
    // Whether this connection went to a proxy. It outweighs the error code: gio_proxy_failed with
    // false here counts as a transport failure.
    bool proxied;
    FailureClass failure;
};

class ProxyFailure : public testing::TestWithParam<ProxyErrorCase> {};

TEST_P(ProxyFailure, IsTheProxysWhenTheConnectionWentToIt) {
    const auto& c = GetParam();
    // classify does not know about the proxy, so code 39 of GIO leaves it as transport;
    // through_proxy makes that proxy when the flag is true and keeps transport when it is false.
    // Classes such as tls, lost and cancelled come out unchanged even with true.
    EXPECT_EQ(through_proxy(classify(c.error), c.proxied), c.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ProxyFailure,
    testing::Values(
        // GIO's proxy errors, through a proxy and (a stale setting) without.
        ProxyErrorCase{{ErrorDomain::gio, gio_proxy_failed}, true, FailureClass::proxy},
        ProxyErrorCase{{ErrorDomain::gio, gio_proxy_not_allowed}, true, FailureClass::proxy},
        ProxyErrorCase{{ErrorDomain::gio, gio_proxy_failed}, false, FailureClass::transport},
        // Refused, reset or timed out: the proxy's when there is one.
        ProxyErrorCase{{ErrorDomain::gio, 39}, true, FailureClass::proxy},
        ProxyErrorCase{{ErrorDomain::gio, 39}, false, FailureClass::transport},
        ProxyErrorCase{{ErrorDomain::resolver, 0}, true, FailureClass::proxy},
        ProxyErrorCase{{ErrorDomain::webkit_network, 399}, true, FailureClass::proxy},
        // What is not a connection's failure stays as it is.
        ProxyErrorCase{{ErrorDomain::tls, 0}, true, FailureClass::tls},
        ProxyErrorCase{{ErrorDomain::gio, gio_cancelled}, true, FailureClass::lost},
        ProxyErrorCase{
            {ErrorDomain::webkit_network, webkit_network_cancelled}, true, FailureClass::cancelled},
        ProxyErrorCase{{ErrorDomain::webkit_policy, webkit_policy_frame_load_interrupted},
                       true,
                       FailureClass::interrupted}));

TEST(ProxyFailure, GetsItsOwnPageThatRetriesOrTheOfflinePage) {
    EXPECT_EQ(page_for_failure(FailureClass::proxy, true, true), PageKind::proxy_unreachable);
    EXPECT_EQ(page_for_failure(FailureClass::proxy, true, false), PageKind::proxy_unreachable);
    // With no network the proxy is not to blame, so the offline page wins over the proxy's own.
    EXPECT_EQ(page_for_failure(FailureClass::proxy, false, false), PageKind::offline);
    EXPECT_TRUE(retries_by_itself(PageKind::proxy_unreachable));
}

struct TunnelCase {
    std::string scheme;
    unsigned status;
    std::size_t headers;
    bool failed;
};

class FailedTunnel : public testing::TestWithParam<TunnelCase> {};

TEST_P(FailedTunnel, IsAnHttpsStatusWithNoneOfTheProxysHeaders) {
    const auto& c = GetParam();
    // The header count separates the two sources of a status: https with 502 and 0 headers is a
    // failed tunnel, while 502 with 3 headers is the server's answer. The values are printed
    // because a bare true or false would not tell which case failed.
    EXPECT_EQ(is_failed_tunnel(c.scheme, c.status, c.headers), c.failed)
        << c.scheme << " " << c.status << " " << c.headers;
}

INSTANTIATE_TEST_SUITE_P(Responses, FailedTunnel,
                         testing::Values(TunnelCase{"https", 502, 0, true},
                                         TunnelCase{"https", 403, 0, true},
                                         TunnelCase{"https", 504, 0, true},
                                         // The server's own answers have headers.
                                         TunnelCase{"https", 502, 3, false},
                                         TunnelCase{"https", 200, 0, false},
                                         TunnelCase{"https", 204, 0, false},
                                         // WebKit asks for the proxy's password.
                                         TunnelCase{"https", 407, 0, false},
                                         // No tunnel for http: the proxy's page is shown.
                                         TunnelCase{"http", 502, 0, false}));

TEST(ProxyPage, NamesTheProxyAndSaysMorvikKeepsTrying) {
    const auto text = page_text(PageKind::proxy_unreachable, "proxy.example:3128");
    EXPECT_EQ(text.heading, "The proxy server at proxy.example:3128 did not answer");
    EXPECT_NE(text.detail.find("keeps trying"), std::string::npos);
    EXPECT_EQ(text.button, "Try again");
    // The raw name goes in and the page builder escapes it, so callers must not escape it first;
    // the port stays in the text.
    const auto html = error_page_html(PageKind::proxy_unreachable, "p<x>:1", std::nullopt);
    EXPECT_NE(html.find("The proxy server at p&lt;x&gt;:1 did not answer"), std::string::npos);
    EXPECT_NE(html.find("data-kind=\"proxy\""), std::string::npos);
}

}  // namespace
}  // namespace morvik::recovery
