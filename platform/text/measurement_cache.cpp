/*
 * Keeps measurements in a list ordered by use, with a hash index into it, both guarded by one
 * mutex. A lookup that hits, or a repeated insert, moves the entry to the front; overflow drops
 * the back.
 */
#include "platform/text/measurement_cache.hpp"

#include <algorithm>

namespace text {

MeasurementCache::MeasurementCache(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {}

std::optional<TextMeasurement> MeasurementCache::find(const TextRequest& request) {
  std::lock_guard lock(mutex_);
  auto found = index_.find(request);
  if (found == index_.end()) return std::nullopt;
  // Splicing relinks the node without copying it, so the index's iterator and key reference stay
  // valid.
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->second;
}

void MeasurementCache::insert(const TextRequest& request, const TextMeasurement& measurement) {
  std::lock_guard lock(mutex_);
  if (auto found = index_.find(request); found != index_.end()) {
    // Another thread measured the same request meanwhile; both results are equal.
    entries_.splice(entries_.begin(), entries_, found->second);
    return;
  }
  entries_.emplace_front(request, measurement);
  index_.emplace(std::cref(entries_.front().first), entries_.begin());
  if (entries_.size() > capacity_) {
    // The index entry must go first: its key refers to the request inside the node that pop_back
    // destroys.
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
}

std::size_t MeasurementCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace text
