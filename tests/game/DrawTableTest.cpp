#include <gtest/gtest.h>

#include <array>

#include "game/CasesSort.h"
#include "game/DrawTable.h"
#include "game/SavedState.h"
#include "platform/scene/SceneManager.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

TEST(DrawTable, EachDrawPicksTheLevelOfItsBand) {
    const DrawTable& t = DrawTable::roll();
    EXPECT_EQ(t.draws(), 1000);
    const std::pair<int32_t, int32_t> rows[] = {
        {0, 0},
        {500, 0},
        {501, DrawTable::noLevel},
        {720, DrawTable::noLevel},
        {721, 1},
        {830, 1},
        {831, 2},
        {950, 2},
        {951, 3},
        {990, 3},
        {991, 4},
        {999, 4},
        {-1, DrawTable::noLevel},
        {1000, DrawTable::noLevel},
    };
    for (const auto& [draw, level] : rows) EXPECT_EQ(t.levelOf(draw), level) << draw;
    const std::array<int32_t, 5> perLevel = {501, 110, 120, 40, 9};
    for (int32_t level = 0; level < 5; ++level)
        EXPECT_EQ(t.drawsOf(level), perLevel[static_cast<size_t>(level)]) << level;
    EXPECT_EQ(t.drawsOf(DrawTable::noLevel), 220);
}

// Every draw from 0 to 999 once, in order, on the shipped case screen: each tile is of the
// level the table gives its draw, or repeats the tile before it where the table gives none,
// so the fresh choices of each level are that level's draws in the table.
TEST(DrawTable, TheRollFillsTheStripByTheTable) {
    test::TestWorld world;
    int32_t next = 0;
    world.engine.random().script([&](int32_t lo, int32_t hi) { return hi == 1000 ? next++ : lo; });
    world.useShippedScenes();
    SceneManager::of(world.engine).loadSceneNow(0);
    world.frames(1);
    CasesSort& cs = *world.engine.findComponent<CasesSort>();
    const DrawTable& t = DrawTable::roll();
    for (int strip = 0; strip < 20; ++strip) cs.CasesRandom(2);
    ASSERT_EQ(next, 1000);
    const auto& tiles = cs.rollPanel->children();
    ASSERT_EQ(tiles.size(), 1000u);
    std::array<int32_t, 5> fresh{};
    int32_t before = 0; // a fresh screen remembers level 0
    for (int32_t draw = 0; draw < 1000; ++draw) {
        const auto id = parseItemId(tiles[static_cast<size_t>(draw)]->name);
        ASSERT_TRUE(id) << draw;
        const int32_t level = t.levelOf(draw);
        EXPECT_EQ(id->level, level == DrawTable::noLevel ? before : level) << "draw " << draw;
        if (level != DrawTable::noLevel) ++fresh[static_cast<size_t>(level)];
        before = id->level;
    }
    for (int32_t level = 0; level < 5; ++level) EXPECT_EQ(fresh[static_cast<size_t>(level)], t.drawsOf(level));
}

} // namespace
} // namespace cr
