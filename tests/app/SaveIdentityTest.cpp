/*
 * Checks that an item's wear and tally survive the trip out to a save file and back, and that a
 * save the game could not have written is refused with a reason. The first test fills a settings
 * store, exports it and passes the text through checkSave; the second gives checkSave hand-built
 * saves and compares its errors. Both judge by one set of rules, read from the shipped content on
 * first use and then kept.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/SaveFile.h"
#include "game/Condition.h"
#include "platform/storage/MemorySettingsStore.h"

namespace cr {
namespace {

const SaveRules& rules() {
    static const SaveRules shipped = SaveRules::fromContent(CASEROLL_SOURCE_ASSETS);
    return shipped;
}

// Entry 0 is a weapon and entry 1 carries the sold marker e-e-e. Keys in extra replace or join the
// defaults, so a row names just the setting under test. The journal goes in from version 2 on.
nlohmann::json save(int version, const nlohmann::json& extra) {
    nlohmann::json settings = {{"inv_count", 2}, {"InvId0", "0-1-2"}, {"InvId1", "e-e-e"}};
    settings.update(extra);
    nlohmann::json out = {{"format", saveFormatName}, {"version", version}, {"settings", settings}};
    if (version >= 2) out["journal"] = {{"version", 1}, {"rows", nlohmann::json::array()}};
    return out;
}

// A drop's wear and variant travel in version 3; a file of before imports without them.
TEST(SaveIdentity, WearAndVariantExportAndImportInVersionThree) {
    MemorySettingsStore store;
    store.setInt("inv_count", 1);
    store.setString("InvId0", "0-1-2");
    DropIdentity d;
    d.wear = 0.0421f;
    d.tallied = true;
    d.talliedAt = 9;
    storeIdentity(store, 0, d);
    const nlohmann::json out = exportSettings(store);
    EXPECT_EQ(out["version"], 3);
    const SaveState back = checkSave(nlohmann::json::parse(out.dump()), rules());
    // std::get throws if the import gave the value another type, and the comparison is exact: the
    // float must come through the JSON text unchanged.
    EXPECT_EQ(std::get<float>(back.settings.at("InvWear0")), 0.0421f);
    EXPECT_EQ(std::get<int32_t>(back.settings.at("InvTally0")), 9);
    for (int old : {1, 2}) EXPECT_NO_THROW(checkSave(save(old, nlohmann::json::object()), rules())) << old;
}

TEST(SaveIdentity, ImportRefusesWhatTheGameNeverWrites) {
    struct Row {
        const char* what;
        nlohmann::json file;
        const char* reason;
    } rows[] = {
        {"a wear of 1", save(3, {{"InvWear0", 1.0}}), "/settings/InvWear0: expected a wear value"},
        {"a negative wear", save(3, {{"InvWear0", -0.1}}), "/settings/InvWear0: expected a wear value"},
        {"a wear as text", save(3, {{"InvWear0", "0.2"}}), "/settings/InvWear0: expected a number"},
        {"a negative tally", save(3, {{"InvTally0", -1}}), "/settings/InvTally0: expected a whole number"},
        {"a wear of a sold entry", save(3, {{"InvWear1", 0.5}}),
         "/settings/InvWear1: belongs to no weapon: InvId1 is sold"},
        {"a tally of no entry", save(3, {{"InvTally7", 0}}),
         "/settings/InvTally7: belongs to no weapon: InvId7 is missing"},
        {"a wear in version 2", save(2, {{"InvWear0", 0.5}}), "/settings/InvWear0: not a setting the game stores"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        try {
            checkSave(r.file, rules());
            ADD_FAILURE() << "accepted";
        } catch (const SaveFileError& e) {
            // rfind from position 0 is a prefix test: the message must open with this path and
            // reason, but may go on after them.
            EXPECT_EQ(std::string(e.what()).rfind(r.reason, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace cr
