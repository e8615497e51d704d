// Arbitrary bytes through the three list parsers: suffixes come out lower case, networks survive
// a round trip through their text and lie in their own range set.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/IPRangeSet.h"
#include "rules/Rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace vesk::rules;

  for (const std::string& s : ParseSuffixes(text)) {
    for (char c : s) {
      if (c >= 'A' && c <= 'Z') {
        std::abort();
      }
    }
  }
  const auto nets = ParseCNIPs(text);
  const IPRangeSet set(nets);
  for (const IPNet& n : nets) {
    const auto again = IPNet::parse(n.toString());
    if (!again || !(*again == n) || !n.contains(n.address()) || !set.contains(n.address())) {
      std::abort();
    }
  }
  const Blocklist b = ParseBlocklist(text);
  if (b.IPs.size() != nets.size()) {
    std::abort();  // the same lines are networks in both lists
  }
  return 0;
}
