/*
 * Keeps measurements in recency-ordered lists, each with a hash index into it and a mutex. A
 * request's hash picks its part, and lookup and insertion then work under that part's lock alone.
 * Both move what they touch to the front, so eviction takes from the back.
 */
#include "platform/text/measurement_cache.hpp"

#include <algorithm>

namespace text {

namespace {

constexpr std::size_t kParts = 16;
constexpr std::size_t kSmallestCut = 1024;

}  // namespace

MeasurementCache::MeasurementCache(std::size_t capacity)
    : partCount_(capacity >= kSmallestCut ? kParts : 1),
      parts_(std::make_unique<Part[]>(partCount_)) {
  // Rounded up, so the total can slightly exceed the request: 1030 gives 16 parts of 65, or 1040.
  // Zero still holds one entry.
  const std::size_t each = std::max<std::size_t>((capacity + partCount_ - 1) / partCount_, 1);
  for (std::size_t p = 0; p < partCount_; ++p) parts_[p].capacity = each;
}

MeasurementCache::Part& MeasurementCache::partOf(const TextRequest& request) {
  if (partCount_ == 1) return parts_[0];
  // The hash's top bits: the maps inside each part index by its low ones.
  const std::size_t hash = std::hash<TextRequest>{}(request);
  return parts_[(hash >> (sizeof(std::size_t) * 8 - 4)) % partCount_];
}

std::optional<TextMeasurement> MeasurementCache::find(const TextRequest& request) {
  Part& part = partOf(request);
  std::lock_guard lock(part.mutex);
  auto found = part.index.find(request);
  if (found == part.index.end()) return std::nullopt;
  // Splicing relinks the node without moving it, so the iterators and key references in the index
  // stay valid.
  part.entries.splice(part.entries.begin(), part.entries, found->second);
  return found->second->second;
}

void MeasurementCache::insert(const TextRequest& request, const TextMeasurement& measurement) {
  Part& part = partOf(request);
  std::lock_guard lock(part.mutex);
  if (auto found = part.index.find(request); found != part.index.end()) {
    // Another thread measured the same request meanwhile; both results are equal.
    part.entries.splice(part.entries.begin(), part.entries, found->second);
    return;
  }
  part.entries.emplace_front(request, measurement);
  part.index.emplace(std::cref(part.entries.front().first), part.entries.begin());
  if (part.entries.size() > part.capacity) {
    // The index key refers to the request inside the list node, so it must go before the node
    // does.
    part.index.erase(part.entries.back().first);
    part.entries.pop_back();
  }
}

std::size_t MeasurementCache::size() const {
  std::size_t total = 0;
  for (std::size_t p = 0; p < partCount_; ++p) {
    // Parts are locked in turn, so under concurrent inserts the total is not a snapshot of one
    // moment.
    std::lock_guard lock(parts_[p].mutex);
    total += parts_[p].entries.size();
  }
  return total;
}

}  // namespace text
