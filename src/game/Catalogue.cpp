/*
 * Reads a catalogue file into its grading and cases, and stops at the first value that breaks a
 * rule. The field codecs fill the records first; the checks then go back to the JSON, because a
 * record alone cannot show that a field was left out. The grading is read and checked before the
 * cases. The loaded result is kept by file name in the engine's shared state, so later requests
 * for the same file skip the reading.
 */
#include "game/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <span>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"

namespace cr {
namespace {

// The records are the scene's own, whose fields may be left out there; here each one is given.
void requireEvery(const TypeInfo& type, const Json& j, const ReadContext& ctx, const std::string& path,
                  std::span<const char* const> optional = {}) {
    // Presence is looked up in the JSON because the record already holds a default for an absent
    // field. A null counts as missing.
    for (const FieldInfo& f : type.fields)
        if (std::find(optional.begin(), optional.end(), f.name) == optional.end() &&
            (!j.contains(f.name) || j[f.name].is_null()))
            ctx.fail(path + "/" + f.name, "missing");
}

// NaN and infinity would both slip past `price <= 0`, hence the finite test. 0 itself is refused.
void requirePrice(float price, const Json& j, const ReadContext& ctx, const std::string& path) {
    if (!std::isfinite(price) || price <= 0) ctx.fail(path, "expected a price above 0, got " + describeJson(j));
}

// Expects `g` to have been read from `j`: both are walked with the same index, so that a message
// can quote the JSON value behind a record.
void checkGrading(const Grading& g, const Json& j, const ReadContext& ctx) {
    const Json& conditions = j["conditions"];
    if (g.conditions.empty()) ctx.fail("/conditions", "expected at least one condition");
    float from = 0;
    for (size_t k = 0; k < g.conditions.size(); ++k) {
        const std::string at = "/conditions/" + std::to_string(k);
        requireEvery(typeInfoOf<Condition>(), conditions[k], ctx, at);
        const Condition& c = g.conditions[k];
        // `from` is the bound of the band before, so bounds 0.1, 0.4, 1 pass while 0.4, 0.4 fail
        // at the second. The negated form refuses a NaN bound as well.
        if (!(c.below > from && c.below <= 1))
            ctx.fail(at + "/below", "expected a bound above the band before's and up to 1, got " +
                                        describeJson(conditions[k]["below"]));
        from = c.below;
        requirePrice(c.priceFactor, conditions[k]["priceFactor"], ctx, at + "/priceFactor");
    }
    // The loop has kept the bounds rising and at most 1, so this leaves no gap between the last
    // band and the top of the wear range.
    if (from != 1) ctx.fail("/conditions", "expected the last condition to reach 1");
    // A save of before wear was stored sells its entries at the catalogue price they were shown with.
    if (g.conditions[static_cast<size_t>(conditionOf(g, DropIdentity::unknownWear))].priceFactor != 1)
        ctx.fail("/conditions", "expected the condition of wear 0.35, that of an entry kept without a wear, to have "
                                "the price factor 1");
    const Json& tallied = j["tallied"];
    requireEvery(typeInfoOf<Tallied>(), tallied, ctx, "/tallied");
    if (!(g.tallied.share >= 0 && g.tallied.share <= 1))
        ctx.fail("/tallied/share", "expected a share from 0 to 1, got " + describeJson(tallied["share"]));
    requirePrice(g.tallied.priceFactor, tallied["priceFactor"], ctx, "/tallied/priceFactor");
}

} // namespace

Catalogue Catalogue::load(const Resources& content, const std::string& file) {
    const Json j = SceneLoader::readJson(content, file);
    ReadContext ctx;
    ctx.file = file;
    ctx.resources = &content;
    if (!j.is_object()) ctx.fail("", "expected an object with conditions, tallied and cases, got " + describeJson(j));
    // A misspelt member is reported here instead of being passed over.
    for (const auto& [key, value] : j.items())
        if (key != "conditions" && key != "tallied" && key != "cases") ctx.fail("/" + key, "unknown member");
    for (const char* key : {"conditions", "tallied", "cases"})
        if (!j.contains(key)) ctx.fail(std::string("/") + key, "missing");
    Catalogue out;
    FieldCodec<std::vector<Condition>>::read(j["conditions"], out.grading.conditions, ctx, "/conditions");
    FieldCodec<Tallied>::read(j["tallied"], out.grading.tallied, ctx, "/tallied");
    checkGrading(out.grading, j, ctx);
    const Json& cases = j["cases"];
    FieldCodec<std::vector<CasesSort::Case>>::read(cases, out.cases, ctx, "/cases");
    if (out.cases.empty()) ctx.fail("/cases", "expected at least one case");
    for (size_t c = 0; c < out.cases.size(); ++c) {
        const std::string at = "/cases/" + std::to_string(c);
        const Json& caseJson = cases[c];
        requireEvery(typeInfoOf<CasesSort::Case>(), caseJson, ctx, at);
        requirePrice(out.cases[c].keyPrice, caseJson["keyPrice"], ctx, at + "/keyPrice");
        for (int32_t level = 0; level < static_cast<int32_t>(std::size(CasesSort::Case::levelFields)); ++level) {
            const std::string lat = at + "/" + CasesSort::Case::levelFields[level];
            const Json& listJson = caseJson[CasesSort::Case::levelFields[level]];
            // level() gives null only outside 0 to 4, which the five names in levelFields rule
            // out. Their order must match the levels, or a list would be checked against another
            // list's JSON.
            const std::vector<CasesSort::Item>& list = *out.cases[c].level(level);
            // Every opening draws from every list.
            if (list.empty()) ctx.fail(lat, "expected at least one weapon");
            for (size_t w = 0; w < list.size(); ++w) {
                const std::string wat = lat + "/" + std::to_string(w);
                requireEvery(typeInfoOf<CasesSort::Item>(), listJson[w], ctx, wat, CasesSort::Item::optionalFields);
                requirePrice(list[w].itemPrice, listJson[w]["itemPrice"], ctx, wat + "/itemPrice");
                const CasesSort::Item& item = list[w];
                // A weapon without either bound passes with the defaults 0 and 1, and one that
                // gives just wearLow 0.2 gets [0.2, 1). Equal bounds are refused because a range
                // open at the top would then hold no wear.
                if (!(item.wearLow >= 0 && item.wearLow < item.wearHigh && item.wearHigh <= 1))
                    ctx.fail(wat, "expected a wear range with 0 <= wearLow < wearHigh <= 1");
            }
        }
    }
    return out;
}

const Catalogue& Catalogue::of(Engine& e, const std::string& file) {
    struct Loaded {
        std::map<std::string, Catalogue> byFile;
    };
    auto& byFile = e.shared<Loaded>().byFile;
    auto it = byFile.find(file);
    // load finishes before the entry is made, so a file that throws leaves no entry and the next
    // call tries again. A std::map does not move its elements on insertion, so references handed
    // out earlier stay valid.
    if (it == byFile.end()) it = byFile.emplace(file, load(e.resources(), file)).first;
    return it->second;
}

} // namespace cr
