#pragma once
// Rows of parameterised tests print as their name, so test listings and failures show the case
// instead of the row's raw bytes.

#include <ostream>
#include <string_view>

namespace vesk::testrows {

template <class Row>
requires requires(const Row& row) { std::string_view(row.name); }
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

}  // namespace vesk::testrows
