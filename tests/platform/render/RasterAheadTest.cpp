#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/render/RasterAhead.h"

namespace cr {
namespace {

using namespace std::chrono_literals;

// Surfaces the test keeps a reference to, so that it sees whether the queue freed its own,
// and how often the helper made each key. The helper makes in the order wanted: once it
// begins the last key of a list, those before it are made.
class RasterAheadTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto& [_, s] : kept) SDL_FreeSurface(s);
    }

    // Makes a 4 x 4 surface for each key; `failing` fails, and `held` waits to be released.
    auto makers(int failing = -1) {
        return [this, failing](int key) -> RasterAhead<int>::Make {
            return [this, key, failing]() -> SDL_Surface* {
                std::unique_lock lock(m);
                ++makes[key];
                making = key;
                changed.notify_all();
                changed.wait(lock, [&] { return held != key; });
                if (key == failing) return nullptr;
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
                ++s->refcount; // the test's own reference
                kept[key] = s;
                return s;
            };
        };
    }
    void waitUntilMaking(int key) {
        std::unique_lock lock(m);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return making == key; }));
    }
    void release() {
        {
            std::lock_guard lock(m);
            held = -1;
        }
        changed.notify_all();
    }
    // Whether the queue still holds its reference to the surface made for `key`.
    bool heldByQueue(int key) {
        std::lock_guard lock(m);
        return kept.at(key)->refcount > 1;
    }
    std::map<int, int> madeCounts() {
        std::lock_guard lock(m);
        return makes;
    }

    std::mutex m;
    std::condition_variable changed;
    std::map<int, int> makes;
    std::map<int, SDL_Surface*> kept;
    int making = -1;
    int held = -1;
};

TEST_F(RasterAheadTest, MakesEachWantedSurfaceOnceAndHandsItOverOnce) {
    RasterAhead<int> ahead;
    EXPECT_FALSE(ahead.runs()) << "a helper before anything is wanted";
    ahead.wantOnly({1, 2, 3, 2, 0}, makers());
    ASSERT_TRUE(ahead.runs());
    ahead.wantOnly({1, 2, 3, 0}, makers()); // asked again frame after frame: still made once
    waitUntilMaking(0);
    ahead.wantOnly({3, 1, 2, 0}, makers());
    for (int key : {1, 2, 3}) {
        SCOPED_TRACE(key);
        SDL_Surface* s = ahead.take(key);
        EXPECT_EQ(s, kept.at(key));
        EXPECT_EQ(ahead.take(key), nullptr) << "handed over twice";
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(madeCounts(), (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(RasterAheadTest, WhatIsNoLongerWantedIsFreedOrNeverMade) {
    {
        RasterAhead<int> ahead;
        ahead.wantOnly({1, 2, 0}, makers());
        waitUntilMaking(0);
        ahead.wantOnly({2, 0}, makers());
        EXPECT_FALSE(heldByQueue(1)) << "dropped but not freed";
        EXPECT_EQ(ahead.take(1), nullptr);
        EXPECT_TRUE(heldByQueue(2));
    }
    EXPECT_FALSE(heldByQueue(2)) << "a surface never taken outlives the queue";
    EXPECT_FALSE(heldByQueue(0)) << "one made while the queue closed outlives it";

    // The helper is held inside 10 while 11 is dropped from the waiting (9 comes last).
    held = 10;
    RasterAhead<int> ahead;
    ahead.wantOnly({10, 11, 12, 9}, makers());
    waitUntilMaking(10);
    ahead.wantOnly({10, 12, 9}, makers());
    release();
    waitUntilMaking(9);
    std::map<int, int> made = madeCounts();
    EXPECT_EQ(made[10], 1);
    EXPECT_EQ(made[11], 0) << "made though no longer wanted";
    EXPECT_EQ(made[12], 1);
}

// A frame that wants a surface before the helper has made it makes it itself: the helper must
// not make it too if its turn has not come, and what it is making then is freed, not kept.
TEST_F(RasterAheadTest, TakingBeforeItIsMadeLeavesItToTheCaller) {
    held = 1;
    RasterAhead<int> ahead;
    ahead.wantOnly({1, 2, 3, 0}, makers());
    waitUntilMaking(1);
    EXPECT_EQ(ahead.take(2), nullptr);
    EXPECT_EQ(ahead.take(1), nullptr) << "waited for the helper";
    release();
    waitUntilMaking(0);
    SDL_Surface* s = ahead.take(3);
    EXPECT_EQ(s, kept.at(3));
    SDL_FreeSurface(s);
    EXPECT_FALSE(heldByQueue(1)) << "made while taken, and kept";
    EXPECT_EQ(madeCounts(), (std::map<int, int>{{0, 1}, {1, 1}, {3, 1}}));
}

// A picture that cannot be made ahead is made by the frame, which learns why and says so.
TEST_F(RasterAheadTest, OneThatCouldNotBeMadeIsLeftToTheCaller) {
    RasterAhead<int> ahead;
    ahead.wantOnly({1, 2, 0}, makers(1));
    waitUntilMaking(0);
    EXPECT_EQ(ahead.take(1), nullptr);
    SDL_Surface* s = ahead.take(2);
    EXPECT_EQ(s, kept.at(2));
    SDL_FreeSurface(s);
}

} // namespace
} // namespace cr
