#pragma once

// A bounded, thread-safe cache of measurements: a widget render measures the same few texts once
// per candidate of every fitting view and again to draw them.

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/text/text_measurer.hpp"

namespace text {

class MeasurementCache {
 public:
  // Least recently used entries go first once `capacity` requests are held.
  explicit MeasurementCache(std::size_t capacity);

  std::optional<TextMeasurement> find(const TextRequest& request);
  void insert(const TextRequest& request, const TextMeasurement& measurement);
  std::size_t size() const;

 private:
  using Entry = std::pair<TextRequest, TextMeasurement>;
  using Key = std::reference_wrapper<const TextRequest>;
  struct KeyHash {
    std::size_t operator()(const TextRequest& r) const { return std::hash<TextRequest>{}(r); }
  };

  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash, std::equal_to<TextRequest>> index_;
};

}  // namespace text
