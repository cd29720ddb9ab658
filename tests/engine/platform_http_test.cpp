// Downloads against a real HTTP server on loopback: answers, failures and limits.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/MainThreadQueue.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Reachability.h"
#include "support/LoopbackHttpServer.h"

using namespace engine;

namespace {

// Runs HttpClient against loopback servers whose answers are registered by path before a request
// goes out. Blocking requests cover plain HTTP outcomes and certificate trust, as tables of cases
// judged by success, status, error text and body. The asynchronous Get is checked for where its
// callback runs: the result waits in a MainThreadQueue until the test drains it. The last test
// forces Reachability's answer both ways and then lifts the override.
TEST(HttpClient, AnswersFailuresAndLimits) {
    LoopbackHttpServer server;
    server.Set("/ok.json", {200, R"({"a": 1})", 0});
    // The 1.0 has to stay well above the 0.3 timeout of the /slow case, or the answer would arrive
    // in time.
    server.Set("/slow", {200, "late", 1.0});
    server.Set("/big", {200, std::string(5000, 'x'), 0});
    server.Set("/err", {500, "oops", 0});

    // A port nobody listens on: bind one, then close it.
    std::string refused;
    {
        LoopbackHttpServer gone;
        refused = gone.Url("/x");
    }

    struct Case {
        std::string url;
        double timeout;
        size_t limit;
        bool ok;
        long status;
        std::string errorHas;
    };
    const Case cases[] = {
        {server.Url("/ok.json"), 2, 1024, true, 200, ""},
        {server.Url("/missing"), 2, 1024, false, 404, "404"},
        {server.Url("/err"), 2, 1024, false, 500, "500"},
        {server.Url("/slow"), 0.3, 1024, false, 0, "no answer"},
        {server.Url("/big"), 2, 1000, false, 200, "larger than 1000"},
        {refused, 2, 1024, false, 0, ""},
        {"file:///etc/passwd", 2, 1024, false, 0, "only http"},
    };
    for (const auto& c : cases) {
        const HttpResponse r = HttpClient::GetBlocking({c.url, c.timeout, c.limit});
        EXPECT_EQ(r.ok, c.ok) << c.url << ": " << r.error;
        // A case with status 0 skips this check, so the timeout, refused and file cases leave the
        // reported status open.
        if (c.status) {
            EXPECT_EQ(r.status, c.status) << c.url;
        }
        // An empty errorHas is found at position 0 of whatever text is there, so the success and
        // refused cases pass here with any message.
        EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << c.url << ": " << r.error;
        if (!c.ok) {
            // Holds for the 404, 500 and oversized answers too: a failed request hands over no
            // part of what the server sent.
            EXPECT_TRUE(r.body.empty()) << c.url;
        }
    }
}

TEST(HttpClient, HttpsRefusesACertificateItDoesNotTrustUntilTrusted) {
    const std::filesystem::path dir = std::filesystem::path(RUINBOX_TEST_OUT) / "https-trust";
    std::filesystem::create_directories(dir);
    const SelfSignedCertificate certificate(dir / "loopback.pem");
    const SelfSignedCertificate stranger(dir / "stranger.pem");  // another server's certificate
    LoopbackHttpServer server(certificate);
    server.Set("/cfg.json", {200, R"({"inter_delay": 20})", 0});
    const std::string url = server.Url("/cfg.json");
    // Guards the premise: over plain http the cases below would say nothing about certificates.
    ASSERT_EQ(url.rfind("https://", 0), 0u);

    struct Case {
        const char* name;
        std::string trust;
        bool ok;
    };
    const Case cases[] = {
        {"the system's store does not know it", "", false},
        {"trusting another certificate does not help", stranger.pemFile().string(), false},
        {"trusted once its certificate is given", certificate.pemFile().string(), true},
    };
    for (const Case& c : cases) {
        HttpRequest request{url, 2, 1024};
        request.trustedCertificates = c.trust;
        const HttpResponse r = HttpClient::GetBlocking(request);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
        if (c.ok) {
            EXPECT_EQ(r.status, 200) << c.name;
            EXPECT_EQ(r.body, R"({"inter_delay": 20})") << c.name;
        } else {
            EXPECT_EQ(r.status, 0) << c.name << ": no answer is read from a server that is not trusted";
            EXPECT_TRUE(r.body.empty()) << c.name;
            EXPECT_NE(r.error.find("certificate"), std::string::npos) << c.name << ": " << r.error;
        }
    }
    // Only the trusted request got as far as asking.
    EXPECT_EQ(server.requests(), 1);
}

TEST(HttpClient, ResultsArriveOnTheMainThreadQueue) {
    LoopbackHttpServer server;
    server.Set("/cfg", {200, "hello", 0});
    // Declared before the client built on it, so it is destroyed after the client.
    MainThreadQueue queue;
    HttpClient client(queue);
    std::string got;
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    client.Get({server.Url("/cfg"), 2, 1024}, engine::CallbackOwner::Nobody(), [&](const HttpResponse& r) {
        got = r.body;
        ranOn = std::this_thread::get_id();
    });
    // At most 400 rounds of 5 ms, about two seconds, ending as soon as the body is in. Drain runs
    // on this thread, which is why the callback's thread must equal the caller's.
    for (int i = 0; i < 400 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the server is real
        queue.Drain(0);
    }
    EXPECT_EQ(got, "hello");
    EXPECT_EQ(ranOn, caller);
}

TEST(Reachability, OverrideWins) {
    Reachability::SetOverride(false);
    EXPECT_FALSE(Reachability::IsReachable());
    Reachability::SetOverride(true);
    EXPECT_TRUE(Reachability::IsReachable());
    // The override is set through static calls and would stay forced to true for later tests in
    // the same process.
    Reachability::SetOverride(std::nullopt);
}

}  // namespace
