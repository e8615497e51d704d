#pragma once
// Address ranges merged into sorted, disjoint intervals for membership tests by binary search.
// Answers exactly as testing each IPNet of the source list in turn would.

#include <cstdint>
#include <span>
#include <vector>

#include "rules/IPNet.h"

namespace vesk::rules {

class IPRangeSet {
 public:
  IPRangeSet() = default;
  explicit IPRangeSet(std::span<const IPNet> networks);

  // Same rules as IPNet::contains: IPv4-mapped addresses are looked up as IPv4.
  bool contains(const protocol::IPAddress& address) const;
  bool contains(ByteView address) const;

  // Number of merged intervals per family (how much the source list collapsed).
  std::size_t v4RangeCount() const { return v4_.size(); }
  std::size_t v6RangeCount() const { return v6_.size(); }
  bool empty() const { return v4_.empty() && v6_.empty(); }

 private:
  struct U128 {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    friend auto operator<=>(const U128&, const U128&) = default;
  };
  template <class T>
  struct Range {
    T first;
    T last;  // inclusive
  };

  std::vector<Range<std::uint32_t>> v4_;
  std::vector<Range<U128>> v6_;
};

}  // namespace vesk::rules
