#include "RelayBuffer.h"

#include <atomic>
#include <vector>

namespace vesk {
namespace {

// Spares per thread: enough for the bursts of one loop, bounded so a past peak of parallel
// transfers does not stay resident.
constexpr std::size_t kSpares = 8;

std::atomic<std::size_t> gInUse{0};

// Set once this thread's spares are gone (the thread is ending): a buffer given back later, by
// a task torn down after its loop's thread, is freed at once.
thread_local bool tSparesGone = false;

struct Spares {
  std::vector<std::unique_ptr<std::uint8_t[]>> list;
  ~Spares() { tSparesGone = true; }
};

std::vector<std::unique_ptr<std::uint8_t[]>>* spares() {
  if (tSparesGone) return nullptr;
  thread_local Spares spares;
  return &spares.list;
}

}  // namespace

RelayBuffer::RelayBuffer() {
  auto* list = spares();
  if (list != nullptr && !list->empty()) {
    data_ = std::move(list->back());
    list->pop_back();
  } else {
    // Room for every spare up front, so giving one back never allocates.
    if (list != nullptr && list->capacity() < kSpares) list->reserve(kSpares);
    // Not zero-filled: every byte is read into before it is used.
    data_.reset(new std::uint8_t[kSize]);
  }
  gInUse.fetch_add(1, std::memory_order_relaxed);
}

RelayBuffer::~RelayBuffer() {
  gInUse.fetch_sub(1, std::memory_order_relaxed);
  auto* list = spares();
  // Within the reserved room only: never allocates here.
  if (list != nullptr && list->size() < kSpares && list->size() < list->capacity()) list->push_back(std::move(data_));
}

std::size_t RelayBuffer::inUse() { return gInUse.load(std::memory_order_relaxed); }

}  // namespace vesk
