/*
 * Checks how the Achievement component turns its records and the stored counters "achievement0",
 * "achievement1" and so on into rows of a list. sceneWith writes a scene with a template row, an
 * empty list and the component; after one frame the list holds a copy of the template per record.
 * SetUpdateAchievement is then called by hand and writes to the template instead of the copies.
 * The table rows gives the expected state for both steps, and shownBy reads the actual state from
 * a copy or from the template alike.
 */
#include <gtest/gtest.h>

#include <optional>

#include "menus/Achievement.h"
#include "support/TestWorld.h"

namespace cr {
namespace {

struct Record {
    std::optional<int32_t> counter; // none: not stored yet
    int32_t target;
};

// One record per entry, the template under an inactive holder, rows into "List".
std::string sceneWith(const std::vector<Record>& records) {
    // The comma goes before an entry, except the first, so an empty list gives valid JSON too.
    // Picture numbers repeat after five: entry 5 uses ach0 again.
    std::string list;
    for (size_t i = 0; i < records.size(); ++i)
        list += std::string(i ? "," : "") + R"({"achievName": "Name )" + std::to_string(i) +
                R"(", "achievDescription": "Text )" + std::to_string(i) +
                R"(", "achievImage": "sprites/achievements/ach)" + std::to_string(i % 5) +
                R"(.svg", "forCompleteCount": )" + std::to_string(records[i].target) + "}";
    // References name an object by its path and, after the #, one of its components. They point
    // into the template, so the component fills in the template's own parts.
    return R"({"objects": [
      {"name": "Holder", "active": false, "children": [{"name": "Row", "children": [
        {"name": "Name", "components": [{"type": "Text"}]}, {"name": "Description", "components": [{"type": "Text"}]},
        {"name": "Picture", "components": [{"type": "Image"}]},
        {"name": "Bar", "components": [{"type": "Image", "filled": true}]},
        {"name": "Done", "components": [{"type": "Image"}]}, {"name": "Progress", "components": [{"type": "Text"}]}]}]},
      {"name": "List"},
      {"name": "Builder", "components": [{"type": "Achievement", "achievement": [)" +
           list + R"(],
        "achievementTemplate": "@Holder/Row", "achievementContent": "@List",
        "achievementName": "@Holder/Row/Name#Text", "achievementDescription": "@Holder/Row/Description#Text",
        "achievementImage": "@Holder/Row/Picture#Image", "achievementProgress": "@Holder/Row/Bar#Image",
        "achievementCompleted": "@Holder/Row/Done#Image", "progressText": "@Holder/Row/Progress#Text"}]}]})";
}

struct Shown {
    bool done;
    std::string text;
    float fill;
};

// Done is judged by whether its Image component is enabled, not by whether the object is active.
Shown shownBy(const Object& row) {
    return {row.find("Done")->getComponent<Image>()->enabled(), row.find("Progress")->getComponent<Text>()->text,
            row.find("Bar")->getComponent<Image>()->fillAmount};
}

struct Row {
    Record record;
    Shown atStart;  // the copied row
    Shown onUpdate; // the template after SetUpdateAchievement
};

// A record is done when its counter reaches the target, so 0 of 0 is done as well. A finished copy
// has no text and a full bar. The template keeps the numbers and the plain ratio: 12 of 10 gives
// 1.2, and a target of 0 gives 0 instead of a division.
const std::vector<Row> rows{
    {{std::nullopt, 10}, {false, "0 / 10", 0.f}, {false, "0 / 10", 0.f}},
    {{3, 10}, {false, "3 / 10", 0.3f}, {false, "3 / 10", 0.3f}},
    {{10, 10}, {true, "", 1.f}, {true, "10 / 10", 1.f}},
    {{12, 10}, {true, "", 1.f}, {true, "12 / 10", 1.2f}},
    {{0, 0}, {true, "", 1.f}, {true, "0 / 0", 0.f}},
    {{4, 0}, {true, "", 1.f}, {true, "4 / 0", 0.f}},
};

TEST(AchievementList, EachRecordGetsARowFromItsCounter) {
    test::TestWorld world;
    std::vector<Record> records;
    for (size_t i = 0; i < rows.size(); ++i) {
        records.push_back(rows[i].record);
        // Counters have to be in the store before the frame that builds the list. A record without
        // one leaves its key out, and the checks below expect the key to exist afterwards with the
        // value 0.
        if (rows[i].record.counter) world.store.setInt("achievement" + std::to_string(i), *rows[i].record.counter);
    }
    world.add(sceneWith(records));
    world.frames(1);
    Object& list = *world.engine.findByName("List");
    // Must hold before the loop, which takes child(i) for each record.
    ASSERT_EQ(list.childCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Object& row = *list.child(i);
        Shown s = shownBy(row);
        EXPECT_EQ(s.done, rows[i].atStart.done);
        EXPECT_EQ(s.text, rows[i].atStart.text);
        EXPECT_FLOAT_EQ(s.fill, rows[i].atStart.fill);
        EXPECT_EQ(row.find("Name")->getComponent<Text>()->text, "Name " + std::to_string(i));
        EXPECT_EQ(row.find("Description")->getComponent<Text>()->text, "Text " + std::to_string(i));
        EXPECT_EQ(row.find("Picture")->getComponent<Image>()->sprite.path(),
                  "sprites/achievements/ach" + std::to_string(i % 5) + ".svg");
        EXPECT_EQ(row.rect.scale.x, 1.f);
        EXPECT_EQ(world.store.getInt("achievement" + std::to_string(i)), rows[i].record.counter.value_or(0));
        EXPECT_TRUE(world.store.hasKey("achievement" + std::to_string(i)));
    }
}

TEST(AchievementList, UpdateRewritesOnlyTheTemplate) {
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.record.counter.value_or(-1) << " of " << r.record.target);
        test::TestWorld world;
        if (r.record.counter) world.store.setInt("achievement1", *r.record.counter);
        // The record under test comes second, so it is the last one written to the template. The
        // first, 7 of 10, supplies an existing row to watch.
        world.add(sceneWith({{7, 10}, r.record}));
        world.frames(1);
        Object& list = *world.engine.findByName("List");
        Shown before = shownBy(*list.child(0));
        world.engine.findComponent<Achievement>()->SetUpdateAchievement();
        // Reached through its holder, root 0, because the holder is inactive and findByName does
        // not return hidden objects.
        Object& row = *world.engine.roots()[0]->find("Row");
        Shown s = shownBy(row);
        EXPECT_EQ(s.done, r.onUpdate.done);
        EXPECT_EQ(s.text, r.onUpdate.text);
        EXPECT_FLOAT_EQ(s.fill, r.onUpdate.fill);
        EXPECT_EQ(row.find("Name")->getComponent<Text>()->text, "Name 1") << "the template shows the last record";
        ASSERT_EQ(list.childCount(), 2u) << "no rows are added";
        EXPECT_EQ(shownBy(*list.child(0)).text, before.text) << "rows already made stay as they were";
    }
}

// With an empty list the component must neither copy the template nor create a first counter.
TEST(AchievementList, NoRecordsMakeNoCountersAndNoRows) {
    test::TestWorld world;
    world.add(sceneWith({}));
    world.frames(1);
    EXPECT_EQ(world.engine.findByName("List")->childCount(), 0u);
    EXPECT_FALSE(world.store.hasKey("achievement0"));
}

} // namespace
} // namespace cr
