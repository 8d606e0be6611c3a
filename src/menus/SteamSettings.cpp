/*
 * Checks only the form of the key; an empty one fails on length, and lower-case letters are
 * refused.
 */
#include "menus/SteamSettings.h"

#include <algorithm>

namespace cr {

bool SteamSettings::keyUsable() const {
    return steamApiKey.size() == 32 && std::all_of(steamApiKey.begin(), steamApiKey.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

} // namespace cr
