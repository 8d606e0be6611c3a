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
    for (const FieldInfo& f : type.fields)
        if (std::find(optional.begin(), optional.end(), f.name) == optional.end() &&
            (!j.contains(f.name) || j[f.name].is_null()))
            ctx.fail(path + "/" + f.name, "missing");
}

void requirePrice(float price, const Json& j, const ReadContext& ctx, const std::string& path) {
    if (!std::isfinite(price) || price <= 0) ctx.fail(path, "expected a price above 0, got " + describeJson(j));
}

} // namespace

Catalogue Catalogue::load(const Resources& content, const std::string& file) {
    const Json j = SceneLoader::readJson(content, file);
    ReadContext ctx;
    ctx.file = file;
    ctx.resources = &content;
    Catalogue out;
    FieldCodec<std::vector<CasesSort::Case>>::read(j, out.cases, ctx, "");
    if (out.cases.empty()) ctx.fail("", "expected at least one case");
    for (size_t c = 0; c < out.cases.size(); ++c) {
        const std::string at = "/" + std::to_string(c);
        const Json& caseJson = j[c];
        requireEvery(typeInfoOf<CasesSort::Case>(), caseJson, ctx, at);
        requirePrice(out.cases[c].keyPrice, caseJson["keyPrice"], ctx, at + "/keyPrice");
        for (int32_t level = 0; level < static_cast<int32_t>(std::size(CasesSort::Case::levelFields)); ++level) {
            const std::string lat = at + "/" + CasesSort::Case::levelFields[level];
            const Json& listJson = caseJson[CasesSort::Case::levelFields[level]];
            const std::vector<CasesSort::Item>& list = *out.cases[c].level(level);
            // Every opening draws from every list.
            if (list.empty()) ctx.fail(lat, "expected at least one weapon");
            for (size_t w = 0; w < list.size(); ++w) {
                const std::string wat = lat + "/" + std::to_string(w);
                requireEvery(typeInfoOf<CasesSort::Item>(), listJson[w], ctx, wat, CasesSort::Item::optionalFields);
                requirePrice(list[w].itemPrice, listJson[w]["itemPrice"], ctx, wat + "/itemPrice");
                const CasesSort::Item& item = list[w];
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
    if (it == byFile.end()) it = byFile.emplace(file, load(e.resources(), file)).first;
    return it->second;
}

} // namespace cr
