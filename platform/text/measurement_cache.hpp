#pragma once

// A bounded, thread-safe cache of measurements: a widget render measures the same few texts once
// per candidate of every fitting view and again to draw them.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/text/text_measurer.hpp"

namespace text {

class MeasurementCache {
 public:
  // Least recently used entries go first once `capacity` requests are held. A cache of a thousand
  // or more is cut into sixteen by the requests' hash, each with a sixteenth of the room and a lock
  // of its own, so that drawing threads looking texts up do not wait on one another (verify on
  // three threads waited on one lock); "least recently used" then holds within each part.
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
  struct Part {
    std::size_t capacity = 0;
    mutable std::mutex mutex;
    std::list<Entry> entries;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash, std::equal_to<TextRequest>> index;
  };

  Part& partOf(const TextRequest& request);

  std::size_t partCount_;
  std::unique_ptr<Part[]> parts_;
};

}  // namespace text
