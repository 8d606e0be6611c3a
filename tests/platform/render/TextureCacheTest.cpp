#include <gtest/gtest.h>

#include "platform/render/HeadlessTarget.h"
#include "platform/render/TextureCache.h"

namespace cr {
namespace {

TEST(TextureCacheTest, DropsTheLeastRecentlyUsedPastItsBudget) {
    HeadlessTarget target(16, 16);
    auto texture = [&] {
        return SDL_CreateTexture(target.sdlRenderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 10, 10);
    };
    TextureCache<int> cache(1000); // room for two 10 x 10 textures
    cache.insert(1, texture(), 10, 10);
    cache.insert(2, texture(), 10, 10);
    ASSERT_NE(cache.find(1), nullptr); // 1 is now more recent than 2
    cache.insert(3, texture(), 10, 10);
    EXPECT_NE(cache.find(1), nullptr);
    EXPECT_EQ(cache.find(2), nullptr);
    EXPECT_NE(cache.find(3), nullptr);

    // One texture over the whole budget stays, for it is about to be drawn; the rest go.
    SDL_Texture* big =
        SDL_CreateTexture(target.sdlRenderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 40, 40);
    EXPECT_EQ(cache.insert(4, big, 40, 40).texture, big);
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_EQ(cache.find(3), nullptr);
    ASSERT_NE(cache.find(4), nullptr);
    EXPECT_EQ(cache.find(4)->texture, big);
}

TEST(TextureCacheTest, ALowerBudgetDropsTheLeastRecentlyUsedAtOnce) {
    HeadlessTarget target(16, 16);
    auto texture = [&] {
        return SDL_CreateTexture(target.sdlRenderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 10, 10);
    };
    TextureCache<int> cache(2000); // room for four
    for (int k = 1; k <= 4; ++k) cache.insert(k, texture(), 10, 10);
    ASSERT_NE(cache.find(1), nullptr); // most recent: 1, 4, 3, 2
    cache.setBudget(800);
    EXPECT_NE(cache.find(1), nullptr);
    EXPECT_NE(cache.find(4), nullptr);
    EXPECT_EQ(cache.find(3), nullptr);
    EXPECT_EQ(cache.find(2), nullptr);
    cache.setBudget(0);
    EXPECT_NE(cache.find(4), nullptr) << "the newest stays";
    EXPECT_EQ(cache.find(1), nullptr);
}

} // namespace
} // namespace cr
