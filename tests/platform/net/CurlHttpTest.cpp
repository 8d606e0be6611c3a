/*
 * Runs the curl backend over real sockets against a loopback server whose routes misbehave in
 * chosen ways: they stall, trickle, hang up early, redirect or send too much. Tests start fetches
 * through the engine's Http on behalf of an owner component, then call deliver() from the test's
 * own thread, which is where completions run. settle() repeats that until nothing is in flight, so
 * results are looked at after it. Covered are the limits, certificate checks, picture decoding,
 * the dropping of fetches whose owner goes, supersession by key, and the masking of secrets in
 * logs.
 */
#include "platform/net/CurlHttp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/Http.h"
#include "support/FetchOwner.h"
#include "support/LoopbackServer.h"
#include "support/Pictures.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

using namespace std::chrono_literals;

using test::FetchOwner;

// The size bound keeps its default, which the table below shows to be 1048576 bytes. Only the two
// timeouts are shortened, and a test that wants a timeout passes a smaller transfer bound such as
// 300ms.
FetchLimits shortLimits(std::chrono::milliseconds transfer = 5000ms) {
    FetchLimits l;
    l.connectTimeout = 1000ms;
    l.transferTimeout = transfer;
    return l;
}

// Members are destroyed in reverse order, so their order here is a rule: curlIn goes first and
// takes the backend out of the engine, then curl ends its transfers, then the server goes, and the
// world that the others refer to goes last.
struct CurlHttpTest : ::testing::Test {
    test::TestWorld world;
    test::LoopbackServer server;
    CurlHttp curl; // after the server: its transfers end before the server goes
    Engine::Installed curlIn = world.engine.install(curl);
    Http& client = world.engine.http();
    FetchOwner* owner = nullptr;

    // Routes are registered before server.start(), so that no request can arrive while the table
    // of handlers is still changing.
    CurlHttpTest() {
        auto& http = server.http;
        http.Get("/hello",
                 [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        http.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("User-Agent"), "text/plain");
        });
        http.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        http.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            server.stall();
            res.set_content("late", "text/plain");
        });
        // A body of N bytes: announced, sent in chunks, or with no length at all (the end of
        // the connection ends it).
        http.Get(R"(/(sized|chunked|unsized)/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            std::string how = req.matches[1];
            size_t total = std::stoul(req.matches[2]);
            // httplib calls this after the handler has returned, hence total is captured by value.
            // Offset is what has been sent so far: a 2 MiB body goes out as 32 blocks of 64 KiB,
            // and a last block is cut to what remains. At the total, done() ends a body whose
            // length was not announced.
            auto chunks = [total](size_t offset, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'x');
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                return sink.write(block.data(), std::min(block.size(), total - offset));
            };
            if (how == "sized")
                res.set_content_provider(
                    total, "application/octet-stream",
                    [chunks](size_t offset, size_t, httplib::DataSink& sink) { return chunks(offset, sink); });
            else if (how == "chunked")
                res.set_chunked_content_provider("application/octet-stream", chunks);
            else
                res.set_content_provider("application/octet-stream", chunks);
        });
        // Never silent for long, never done: only a bound on the whole transfer ends it.
        http.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                // One byte every 20ms makes about 15 bytes within a 300ms bound, so neither the
                // size limit nor a check for silence would trip first.
                std::this_thread::sleep_for(20ms);
                return sink.write("z", 1);
            });
        });
        // Announces 1000 bytes and hangs up after 500.
        http.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write(std::string(500, 'y').data(), 500);
                return false;
            });
        });
        http.Get("/to-file",
                 [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        // Each hop redirects to the number below it, so /hop/3 takes three redirects by way of 2
        // and 1 before 0 answers, and /hop/4 takes four.
        http.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            int left = std::stoi(req.matches[1]);
            if (left == 0) res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/hop/" + std::to_string(left - 1));
        });
        http.Get("/avatar.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(test::numberedPictureFile(true), "image/png");
        });
        server.start();
        owner = addOwner("Fetcher");
    }

    FetchOwner* addOwner(const char* name) { return world.engine.createObject(name)->addComponent<FetchOwner>(); }

    // Delivers until nothing is in flight. The bound only keeps a broken client from hanging
    // the suite; every limit under test is far below it.
    void settle() {
        auto giveUp = std::chrono::steady_clock::now() + 20s;
        // The list is looked at again after each delivery, so a fetch started from inside a
        // completion is waited for as well. The short sleep leaves the worker time to make
        // progress.
        while (!client.inFlight().empty() && std::chrono::steady_clock::now() < giveUp) {
            client.deliver();
            std::this_thread::sleep_for(2ms);
        }
        // A fatal assertion leaves only this function and the calling test goes on, so callers
        // still check that their result arrived.
        ASSERT_TRUE(client.inFlight().empty()) << "still in flight: " << client.inFlight().front();
    }
};

// Three rules run through the table. Status is 0 when no reply header came, yet stays 200 when the
// transfer broke off later, as with /trickle. A transfer that is cut short hands over no partial
// body, while a complete error reply such as /fail keeps its body. The size limit is inclusive:
// exactly 1 MiB passes and 2 MiB does not, unless the picture limits of 8 MiB apply.
TEST_F(CurlHttpTest, TheLimitsHoldWhileTheReplyArrives) {
    struct Row {
        std::string url;
        FetchLimits limits;
        long status;
        std::string error; // a fragment of it; "" for success
        size_t bodySize;
        const char* body; // compared when given
    };
    const size_t MiB = 1 << 20;
    FetchLimits picture = FetchLimits::picture();
    picture.connectTimeout = 1000ms;
    std::vector<Row> rows = {
        {server.url("/hello"), shortLimits(), 200, "", 5, "hello"},
        {server.url("/agent"), shortLimits(), 200, "", CurlHttp::userAgent().size(), "caseroll/" CASEROLL_VERSION},
        {server.url("/fail"), shortLimits(), 500, "HTTP 500", 6, "broken"},
        {server.url("/nowhere"), shortLimits(), 404, "HTTP 404", 0, nullptr},
        {server.url("/stall"), shortLimits(300ms), 0, "timed out", 0, ""},
        {server.url("/trickle"), shortLimits(300ms), 200, "timed out", 0, ""},
        {server.url("/unsized/" + std::to_string(10 * MiB)), shortLimits(), 200, "larger than 1048576 bytes", 0, ""},
        {server.url("/unsized/" + std::to_string(10 * MiB)), picture, 200, "larger than 8388608 bytes", 0, ""},
        {server.url("/chunked/" + std::to_string(2 * MiB)), shortLimits(), 200, "larger than 1048576 bytes", 0, ""},
        {server.url("/chunked/" + std::to_string(2 * MiB)), picture, 200, "", 2 * MiB, nullptr},
        {server.url("/sized/" + std::to_string(2 * MiB)), shortLimits(), 200, "larger than 1048576 bytes", 0, ""},
        {server.url("/sized/" + std::to_string(MiB)), shortLimits(), 200, "", MiB, nullptr},
        {server.url("/cut"), shortLimits(), 200, "transfer closed", 0, ""},
        {server.url("/to-file"), shortLimits(), 302, "file", 0, ""},
        {server.url("/hop/3"), shortLimits(), 200, "", 7, "arrived"},
        {server.url("/hop/4"), shortLimits(), 302, "redirects", 0, ""},
        {"ftp://127.0.0.1:" + std::to_string(test::closedPort()) + "/x", shortLimits(), 0, "ftp", 0, ""},
        {"http://127.0.0.1:" + std::to_string(test::closedPort()) + "/", shortLimits(), 0, "connect", 0, ""},
    };
    // All at once: the worker runs them side by side, and the stall holds up no other.
    std::vector<std::optional<FetchResult>> got(rows.size());
    // Transfers finish in no fixed order, so each completion writes to the slot of its own row.
    // The vector has its full size beforehand and does not grow, which keeps the captured
    // reference and index valid.
    for (size_t i = 0; i < rows.size(); ++i)
        client.fetch(*owner, rows[i].url, rows[i].limits, [&got, i](const FetchResult& r) { got[i] = r; });
    settle();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.url);
        ASSERT_TRUE(got[i].has_value());
        EXPECT_EQ(got[i]->status, row.status);
        // Success needs an exact comparison, because find("") matches at position 0 of whatever
        // error there is.
        if (row.error.empty()) EXPECT_EQ(got[i]->error, "");
        else
            EXPECT_NE(got[i]->error.find(row.error), std::string::npos) << got[i]->error;
        EXPECT_EQ(got[i]->body.size(), row.bodySize);
        if (row.body) {
            EXPECT_EQ(got[i]->body, row.body);
        }
    }
}

// The three rows part the ways a picture fetch can end: a decoded picture, a good reply whose
// bytes are no picture, and a failed reply, which is reported by its HTTP status and not as a
// decoding error.
TEST_F(CurlHttpTest, AFetchedPictureArrivesDecodedAndAnythingElseAsAnError) {
    struct Row {
        const char* path;
        int width; // 0: no picture
        const char* error;
    };
    const Row rows[] = {
        {"/avatar.png", 4, ""},
        {"/hello", 0, "/hello: not a PNG or JPEG picture"},
        {"/fail", 0, "HTTP 500"},
    };
    std::vector<FetchResult> got(std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
        client.fetchPicture(*owner, server.url(rows[i].path), [&got, i](const FetchResult& r) { got[i] = r; });
    settle();
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].path);
        EXPECT_EQ(got[i].picture.has_value(), rows[i].width > 0);
        if (got[i].picture) {
            EXPECT_EQ(got[i].picture->width(), rows[i].width);
        }
        if (*rows[i].error) EXPECT_NE(got[i].error.find(rows[i].error), std::string::npos) << got[i].error;
        else
            EXPECT_EQ(got[i].error, "");
    }
}

// The careless client proves that the TLS server runs and answers, so the refusal that follows can
// be put down to the certificate and not to a dead server.
TEST_F(CurlHttpTest, AServerWhoseCertificateNobodyVouchesForIsRefused) {
    test::SelfSignedCertificate certificate;
    test::LoopbackServer tls(certificate);
    tls.http.Get("/hello",
                 [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    tls.start();
    // The server itself answers a client that skips the check.
    httplib::Client careless(tls.url(""));
    careless.enable_server_certificate_verification(false);
    auto reply = careless.Get("/hello");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->body, "hello");

    std::optional<FetchResult> got;
    client.fetch(*owner, tls.url("/hello"), shortLimits(), [&got](const FetchResult& r) { got = r; });
    settle();
    ASSERT_TRUE(got);
    // The certificate is checked during the TLS handshake, before any HTTP is exchanged, so there
    // is no status and no body.
    EXPECT_EQ(got->status, 0);
    EXPECT_EQ(got->body, "");
    EXPECT_NE(got->error.find("certificate"), std::string::npos) << got->error;
}

TEST_F(CurlHttpTest, AStalledFetchHoldsUpNoFrameAndIsAbandonedWithItsOwner) {
    bool ran = false;
    client.fetch(*owner, server.url("/stall?key=hunter2&id=7"), shortLimits(), [&](const FetchResult&) { ran = true; });
    // These calls must return although the reply is still held back. If deliver() waited for the
    // transfer, the fetch would be done or timed out by now and the checks below would fail.
    for (int i = 0; i < 3; ++i) client.deliver();
    EXPECT_FALSE(ran);
    ASSERT_EQ(client.inFlight().size(), 1u);
    // The list shows the URL in its masked form: the value of key is hidden, while id stays
    // readable.
    EXPECT_EQ(client.inFlight()[0], server.url("/stall?key=***&id=7"));
    world.engine.destroy(owner->object());
    client.deliver();
    EXPECT_TRUE(client.inFlight().empty()); // at once, not after the transfer's timeout
    EXPECT_FALSE(ran);
}

TEST_F(CurlHttpTest, ACompletionRunsOnlyWhileItsOwnerIsAliveAndActive) {
    FetchOwner* destroyed = addOwner("Destroyed");
    FetchOwner* hidden = addOwner("Hidden");
    FetchOwner* disabled = addOwner("Disabled");
    std::vector<std::string> ran;
    for (FetchOwner* o : {owner, destroyed, hidden, disabled})
        client.fetch(*o, server.url("/hello"), shortLimits(),
                     [&ran, o](const FetchResult&) { ran.push_back(o->object().name); });
    // The owners change before the first deliver(), so no completion has had its chance yet. Four
    // fetches of one URL then differ only in the state of their owner, and just the untouched one
    // may report.
    world.engine.destroy(destroyed->object());
    hidden->object().setActive(false);
    disabled->setEnabled(false);
    settle();
    EXPECT_EQ(ran, std::vector<std::string>{"Fetcher"});
}

// A fetch is superseded only by one with the same owner and the same key. Here "avatar" survives
// beside "profile", and so does the other owner's "profile"; the old profile and the cancelled
// fetch leave no entry.
TEST_F(CurlHttpTest, ANewerFetchOfTheSameKeySupersedesAndACancelledOneNeverCompletes) {
    FetchOwner* other = addOwner("Other");
    std::vector<std::string> ran;
    auto note = [&ran](std::string what) {
        return [&ran, what](const FetchResult& r) { ran.push_back(what + ":" + r.body); };
    };
    // Without supersession the stalled one would complete with its timeout error.
    client.fetch(*owner, server.url("/stall"), shortLimits(300ms), note("old profile"), "profile");
    client.fetch(*owner, server.url("/hello"), shortLimits(), note("new profile"), "profile");
    client.fetch(*owner, server.url("/fail"), shortLimits(), note("avatar"), "avatar");
    client.fetch(*other, server.url("/hello"), shortLimits(), note("other's profile"), "profile");
    FetchTicket dropped = client.fetch(*owner, server.url("/hello"), shortLimits(), note("cancelled"));
    client.cancel(dropped);
    settle();
    // Replies arrive in any order, so the notes are sorted before they are compared.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"avatar:broken", "new profile:hello", "other's profile:hello"}));
}

TEST_F(CurlHttpTest, ACompletionMayFetchAgain) {
    std::vector<std::string> bodies;
    // Both lambdas refer to the test's locals, which live until settle() has seen the second fetch
    // finish too. The inner fetch() is called while deliver() is still running completions, so
    // starting one there must not disturb the delivery.
    client.fetch(*owner, server.url("/hello"), shortLimits(), [&](const FetchResult& first) {
        bodies.push_back(first.body);
        client.fetch(*owner, server.url("/hop/1"), shortLimits(),
                     [&](const FetchResult& second) { bodies.push_back(second.body); });
    });
    settle();
    EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "arrived"}));
}

TEST_F(CurlHttpTest, AFailureIsLoggedWithTheSecretsMasked) {
    // The completion does nothing, so the log line has to come from the client itself. Masking
    // goes by parameter: steamids keeps its value, while the percent-encoded token is replaced
    // whole.
    client.fetch(*owner, server.url("/fail?api_key=hunter2&steamids=7&access_token=abc%20def"), shortLimits(),
                 [](const FetchResult&) {});
    settle();
    EXPECT_TRUE(
        world.log().contains("fetch " + server.url("/fail?api_key=***&steamids=7&access_token=***") + ": HTTP 500"));
    EXPECT_FALSE(world.log().contains("hunter2"));
    EXPECT_FALSE(world.log().contains("abc"));
}

} // namespace
} // namespace cr
