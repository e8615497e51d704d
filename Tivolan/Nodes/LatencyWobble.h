#pragma once

#include <cstdint>

// A small deterministic jitter (about ±10 %) that makes latency numbers look alive; the same
// base and seed always give the same number.
namespace LatencyWobble {

// round(realMs / divisor) for a divisor of 2 or more, else realMs; at least 1.
std::int64_t displayBase(std::int64_t realMs, std::int64_t divisor);
// base moved by an offset in [-a, a], a = max(1, round(base / 10)), drawn from one SplitMix64
// step of the seed; at least 1.
std::int64_t wobble(std::int64_t base, std::int64_t seed);
// The seed of a slot at a wobble tick: tick * 7919 + salt, wrapping in 64 bits.
std::int64_t slotSeed(std::int64_t tick, std::int64_t salt);

}  // namespace LatencyWobble
