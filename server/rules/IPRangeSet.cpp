/*
 * Keeps IPv4 networks as ranges of 32-bit numbers and IPv6 networks as ranges of two 64-bit words,
 * in separate vectors. The constructor turns each network into its first and last address and then
 * merges each vector once. Both lookups rely on that merge, because the search examines a single
 * candidate range.
 */
#include "rules/IPRangeSet.h"

#include <algorithm>
#include <limits>

namespace vesk::rules {
namespace {

// Reads big-endian, so comparing the numbers orders them as the address bytes do.
std::uint64_t load64(const std::uint8_t* b) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) {
    v = (v << 8) | b[i];
  }
  return v;
}

// Host bits of a prefix within a 64-bit word that holds bits [offset, offset + 64).
std::uint64_t hostMask64(int prefix, int offset) {
  // For a /40, offset 0 gives 40 network bits and offset 64 clamps -24 to 0, so the low word is
  // all host bits.
  const int netBits = std::clamp(prefix - offset, 0, 64);
  // Shifting a 64-bit value by 64 is undefined, hence the separate case for a full word.
  return netBits == 64 ? 0 : std::numeric_limits<std::uint64_t>::max() >> netBits;
}

// Sorts and joins overlapping or touching ranges; `isMax` guards the "last + 1" step.
template <class R, class Succ, class IsMax>
void mergeRanges(std::vector<R>& ranges, Succ succ, IsMax isMax) {
  std::sort(ranges.begin(), ranges.end(), [](const R& a, const R& b) { return a.first < b.first; });
  std::vector<R> merged;
  for (const R& r : ranges) {
    if (!merged.empty()) {
      R& back = merged.back();
      if (r.first <= back.last || (!isMax(back.last) && r.first == succ(back.last))) {
        // A nested range may end before the one that holds it, so the larger end is kept.
        back.last = std::max(back.last, r.last);
        continue;
      }
    }
    merged.push_back(r);
  }
  ranges = std::move(merged);
}

template <class R, class T>
bool inRanges(const std::vector<R>& ranges, const T& value) {
  // The last range that starts at or before the value is the only one that can hold it.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), value, [](const T& v, const R& r) { return v < r.first; });
  return it != ranges.begin() && value <= std::prev(it)->last;
}

}  // namespace

IPRangeSet::IPRangeSet(std::span<const IPNet> networks) {
  for (const IPNet& net : networks) {
    if (net.isV4()) {
      const std::uint32_t first = protocol::IPAddress::fromBytes(net.address())->v4Value();
      // The mask is aligned to the top of 64 bits; a /8 leaves 0x00FFFFFF after the shift.
      const auto host = static_cast<std::uint32_t>(hostMask64(net.prefix(), 0) >> 32);
      v4_.push_back({first, first | host});
    } else {
      const std::uint8_t* b = net.address().data();
      const U128 first{load64(b), load64(b + 8)};
      const U128 last{first.hi | hostMask64(net.prefix(), 0), first.lo | hostMask64(net.prefix(), 64)};
      v6_.push_back({first, last});
    }
  }
  mergeRanges(
      v4_, [](std::uint32_t v) { return v + 1; },
      [](std::uint32_t v) { return v == std::numeric_limits<std::uint32_t>::max(); });
  mergeRanges(
      v6_,
      [](U128 v) {
        // A full low word carries into the high word.
        return v.lo == std::numeric_limits<std::uint64_t>::max() ? U128{v.hi + 1, 0} : U128{v.hi, v.lo + 1};
      },
      [](U128 v) {
        return v.hi == std::numeric_limits<std::uint64_t>::max() && v.lo == std::numeric_limits<std::uint64_t>::max();
      });
}

bool IPRangeSet::contains(const protocol::IPAddress& address) const {
  if (address.isV4()) {
    return inRanges(v4_, address.v4Value());
  }
  if (address.size() == 16) {
    const std::uint8_t* b = address.bytes().data();
    return inRanges(v6_, U128{load64(b), load64(b + 8)});
  }
  return false;
}

bool IPRangeSet::contains(ByteView address) const {
  const auto ip = protocol::IPAddress::fromBytes(address);
  return ip && contains(*ip);
}

}  // namespace vesk::rules
