/*
 * Builds each id from its position in the catalogue, so every case must give a non-null list for
 * levels 0 to 4.
 */
#include "BenchWorld.h"

namespace cr::bench {

std::vector<std::string> catalogueIds(const CasesSort& cs) {
    std::vector<std::string> ids;
    for (size_t c = 0; c < cs.casesList.size(); ++c)
        for (int32_t l = 0; l < 5; ++l)
            for (size_t w = 0; w < cs.casesList[c].level(l)->size(); ++w)
                ids.push_back(fillItemId(static_cast<int32_t>(c), l, static_cast<int32_t>(w)));
    return ids;
}

} // namespace cr::bench
