/*
 * Cuts the host's text at each ";" in one pass and fills a map, which get then searches by key.
 */
#include "channel/NativeAdDescription.h"

namespace cr {

NativeAdDescription NativeAdDescription::parse(std::string_view text) {
    NativeAdDescription d;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view entry = text.substr(at, end - at);
        size_t comma = entry.find(',');
        // For "logo,a.png,x" the comma is at 4: the key is "logo", and the value stops at the
        // second comma, giving "a.png".
        if (comma != std::string_view::npos && comma > 0) {
            std::string_view value = entry.substr(comma + 1);
            value = value.substr(0, value.find(','));
            d.values[std::string(entry.substr(0, comma))] = std::string(value);
        }
        at = end + 1;
    }
    return d;
}

const std::string& NativeAdDescription::get(const std::string& key) const {
    static const std::string none;
    auto it = values.find(key);
    return it == values.end() ? none : it->second;
}

} // namespace cr
