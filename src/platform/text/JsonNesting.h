#pragma once
// How deep a JSON text nests, counted on the text before any parser sees it: a reader that
// copies or walks its tree recursively can then refuse what would take it too deep, naming
// the place.
#include <cstddef>
#include <optional>
#include <string_view>

namespace cr {

// The byte at which `text` opens its (limit + 1)-th level of arrays and objects; none when it
// nests no deeper than `limit`. Brackets inside strings are text.
std::optional<size_t> jsonNestedBeyond(std::string_view text, int limit);

} // namespace cr
