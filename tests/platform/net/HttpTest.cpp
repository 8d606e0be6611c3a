/*
 * Tests the fetch bookkeeping of Http without a network: a scripted backend answers by URL when
 * the test tells it to, and world.frames() runs the frame loop that delivers completions. A fetch
 * goes to the backend at once, but its result reaches the owner on a later frame, which leaves
 * room to destroy, hide, supersede or cancel in between. The backend's records of requests and
 * cancellations show what was passed down to it.
 */
#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/FetchOwner.h"
#include "support/Pictures.h"
#include "support/ScriptedHttp.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

using test::FetchOwner;
using test::ScriptedHttp;

// Order matters: backendIn is declared after backend, so the backend is uninstalled before it is
// destroyed, and owner comes last because addOwner() needs the world.
struct HttpTest : ::testing::Test {
    test::TestWorld world;
    ScriptedHttp backend;
    Engine::Installed backendIn = world.engine.install(backend);
    Http& http = world.engine.http();
    FetchOwner* owner = addOwner("Fetcher");

    FetchOwner* addOwner(const std::string& name) {
        return world.engine.createObject(name)->addComponent<FetchOwner>();
    }
    // Fetches `url` for `by` (the fetcher unless given) and keeps what its completion gets.
    FetchTicket fetchInto(std::optional<FetchResult>& got, const std::string& url, FetchOwner* by = nullptr,
                          const std::string& key = {}) {
        // The completion keeps a reference to got and may run frames later, so got has to outlive
        // the fetch or the frames that could still deliver it.
        return http.fetch(
            *(by ? by : owner), url, FetchLimits::text(), [&got](const FetchResult& r) { got = r; }, key);
    }
};

TEST_F(HttpTest, ACompletionGetsItsReplyOrItsFailureOnTheNextFrameAndNothingWhileItStalls) {
    struct Row {
        const char* url;
        void (*script)(ScriptedHttp&, const std::string&);
        long status;
        const char* body;
        const char* error; // also logged, after the URL with its secrets masked
    };
    const Row rows[] = {
        {"https://a.test/ok?key=hunter2", [](ScriptedHttp& b, const std::string& u) { b.reply(u, 200, "hello"); }, 200,
         "hello", ""},
        {"https://a.test/gone?key=hunter2",
         [](ScriptedHttp& b, const std::string& u) { b.reply(u, 404, "no such page"); }, 404, "no such page",
         "HTTP 404"},
        {"https://a.test/down?key=hunter2",
         [](ScriptedHttp& b, const std::string& u) { b.fail(u, "Connection refused"); }, 0, "", "Connection refused"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        std::optional<FetchResult> got;
        // The answer is scripted before the fetch starts, so it is there at once. That makes the
        // check after fetchInto() meaningful: even a ready result waits for the next frame.
        row.script(backend, row.url);
        fetchInto(got, row.url);
        EXPECT_FALSE(got) << "completions run on the frame loop, not inside fetch()";
        world.frames(1);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, row.status);
        EXPECT_EQ(got->body, row.body);
        EXPECT_EQ(got->error, row.error);
        // Keeps the URL up to and including the first "=", so the row for /ok is looked for as
        // "/ok?key=***". Such a line must be in the log exactly when the row expects an error.
        std::string shown = std::string(row.url).substr(0, std::string(row.url).find('=') + 1) + "***";
        EXPECT_EQ(world.log().contains("fetch " + shown + ": "), *row.error != 0);
        EXPECT_TRUE(http.inFlight().empty());
    }
    EXPECT_FALSE(world.log().contains("hunter2"));

    std::optional<FetchResult> late;
    fetchInto(late, "https://a.test/slow");
    world.frames(5);
    EXPECT_FALSE(late);
    EXPECT_EQ(http.inFlight(), std::vector<std::string>{"https://a.test/slow"});
    backend.reply("https://a.test/slow", 200, "at last");
    world.frames(1);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->body, "at last");
}

TEST_F(HttpTest, AFetchWhoseOwnerGoesIsDroppedAndItsTransferCancelledAtOnce) {
    FetchOwner* destroyed = addOwner("Destroyed");
    FetchOwner* hidden = addOwner("Hidden");
    FetchOwner* disabled = addOwner("Disabled");
    std::vector<std::string> ran;
    std::vector<FetchTicket> tickets;
    for (FetchOwner* o : {owner, destroyed, hidden, disabled})
        tickets.push_back(http.fetch(*o, "https://a.test/" + o->object().name, FetchLimits::text(),
                                     [&ran, o](const FetchResult&) { ran.push_back(o->object().name); }));
    world.frames(1);
    world.engine.destroy(destroyed->object());
    hidden->object().setActive(false);
    disabled->setEnabled(false);
    world.frames(1);
    // The owners went after a frame in which all four were active, and a single further frame is
    // enough to cancel their transfers, in the order they were fetched. The first ticket is
    // missing because its owner is still there.
    EXPECT_EQ(backend.cancellations(), (std::vector<FetchTicket>{tickets[1], tickets[2], tickets[3]}));
    EXPECT_EQ(http.inFlight(), std::vector<std::string>{"https://a.test/Fetcher"});
    // Answers that come after the drop must not revive a fetch. The destroyed owner is left out of
    // the loop, since its name would have to be read through a component that is gone.
    for (FetchOwner* o : {owner, hidden, disabled}) backend.reply("https://a.test/" + o->object().name, 200, "");
    world.frames(1);
    EXPECT_EQ(ran, std::vector<std::string>{"Fetcher"});

    // An answer that is in but not yet delivered is dropped with its owner too.
    std::optional<FetchResult> got;
    backend.reply("https://a.test/quick", 200, "in");
    fetchInto(got, "https://a.test/quick");
    world.engine.destroy(owner->object());
    world.frames(1);
    EXPECT_FALSE(got);
}

TEST_F(HttpTest, ANewerFetchOfTheSameKeyAndACancelledOneNeverComplete) {
    FetchOwner* other = addOwner("Other");
    std::optional<FetchResult> oldProfile, newProfile, othersProfile, cancelled;
    FetchTicket old = fetchInto(oldProfile, "https://a.test/old", owner, "profile");
    fetchInto(newProfile, "https://a.test/new", owner, "profile");
    fetchInto(othersProfile, "https://a.test/old", other, "profile");
    FetchTicket dropped = fetchInto(cancelled, "https://a.test/new");
    http.cancel(dropped);
    // No frame has run yet: superseding and cancelling both reach the backend during the call
    // itself.
    EXPECT_EQ(backend.cancellations(), (std::vector<FetchTicket>{old, dropped}));
    // Each URL is shared by a dead fetch and a live one: "old" by the superseded fetch and the
    // other owner's, "new" by the newer profile and the cancelled one. So the results show that
    // dropping goes by fetch and not by URL.
    backend.reply("https://a.test/old", 200, "old");
    backend.reply("https://a.test/new", 200, "new");
    world.frames(1);
    EXPECT_FALSE(oldProfile);
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(newProfile && othersProfile);
    EXPECT_EQ(newProfile->body, "new");
    EXPECT_EQ(othersProfile->body, "old");
}

TEST_F(HttpTest, APictureArrivesDecodedAndAnythingElseAsAnError) {
    // Width and height differ, so a decoder that swapped them would be noticed.
    backend.reply("https://a.test/p.png", 200, test::blankPictureFile(30, 20, true));
    backend.reply("https://a.test/p.txt", 200, "not a picture");
    std::optional<FetchResult> picture, text;
    http.fetchPicture(*owner, "https://a.test/p.png", [&](const FetchResult& r) { picture = r; });
    http.fetchPicture(*owner, "https://a.test/p.txt", [&](const FetchResult& r) { text = r; });
    // Both requests are with the backend before any frame has run, marked as pictures and carrying
    // the larger picture size limit.
    ASSERT_EQ(backend.requests().size(), 2u);
    EXPECT_TRUE(backend.requests()[0].picture);
    EXPECT_EQ(backend.requests()[0].limits.maxBytes, FetchLimits::picture().maxBytes);
    world.frames(1);
    ASSERT_TRUE(picture && picture->picture);
    EXPECT_EQ(picture->picture->width(), 30);
    EXPECT_EQ(picture->picture->height(), 20);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->picture);
    EXPECT_EQ(text->error, "https://a.test/p.txt: not a PNG or JPEG picture");
}

TEST(HttpWithoutBackend, EveryFetchFailsSayingWhyAndABackendThatLeavesTakesItsFetches) {
    test::TestWorld world;
    auto* owner = world.engine.createObject("Fetcher")->addComponent<FetchOwner>();
    Http& http = world.engine.http();
    std::vector<std::string> errors;
    auto note = [&errors](const FetchResult& r) { errors.push_back(r.error); };
    // With no backend the fetch still fails by way of its completion on the next frame, so callers
    // need no separate path for it. The result carries the bare reason, while the log adds the
    // masked URL.
    http.fetch(*owner, "https://a.test/?key=hunter2", FetchLimits::text(), note);
    world.frames(1);
    EXPECT_EQ(errors, std::vector<std::string>{"no HTTP backend is installed"});
    EXPECT_TRUE(world.log().contains("fetch https://a.test/?key=***: no HTTP backend is installed"));

    ScriptedHttp backend;
    // The optional lets the test uninstall the backend midway with reset(), while the backend
    // object lives on to be questioned.
    std::optional<Engine::Installed> in(world.engine.install(backend));
    FetchTicket stalled = http.fetch(*owner, "https://a.test/stall", FetchLimits::text(), note);
    in.reset();
    EXPECT_EQ(backend.cancellations(), std::vector<FetchTicket>{stalled});
    EXPECT_TRUE(http.inFlight().empty());
    backend.reply("https://a.test/stall", 200, "");
    http.fetch(*owner, "https://a.test/after", FetchLimits::text(), note);
    world.frames(1);
    // Two errors come from the fetches made without a backend, before and after. The stalled one
    // adds nothing: it was dropped with its backend without running its completion, and the late
    // reply did not bring it back.
    EXPECT_EQ(errors, (std::vector<std::string>{"no HTTP backend is installed", "no HTTP backend is installed"}));
    EXPECT_EQ(backend.requests().size(), 1u);
}

} // namespace
} // namespace cr
