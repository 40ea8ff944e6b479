#include "platform/foundation/property_list_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/foundation/property_list_document.hpp"

namespace foundation {

std::optional<PropertyListReader> PropertyListReader::open(std::string bytes) {
  // The binary format's magic; anything else may only be XML.
  std::shared_ptr<const Impl> impl = bytes.compare(0, 6, "bplist") == 0
                                         ? openBinaryPropertyList(std::move(bytes))
                                         : openXmlPropertyList(std::move(bytes));
  if (!impl) return std::nullopt;
  return PropertyListReader(std::move(impl));
}

std::optional<PropertyListValue> PropertyListReader::valueForKey(std::string_view key) const {
  const auto index = impl_->find(key);
  if (!index) return std::nullopt;
  Impl::Budget budget = impl_->budget();
  return impl_->valueAt(*index, budget);
}

std::optional<PropertyListValue> PropertyListReader::scalarForKey(std::string_view key) const {
  const auto index = impl_->find(key);
  if (!index || impl_->holdsContainer(*index)) return std::nullopt;
  Impl::Budget budget = impl_->budget();
  return impl_->valueAt(*index, budget);
}

namespace {

using Budget = PropertyListReader::Impl::Budget;

std::size_t twice(std::size_t amount) {
  return amount > SIZE_MAX / 2 ? SIZE_MAX : 2 * amount;
}

// A listing's budget, spent an attempt at a time: each attempt gets a lookup's budget, or what is
// left when that is less, and whatever it spends is taken, read or not, so that entries which
// each fail late cost no more than entries which read.
class ListingBudget {
 public:
  explicit ListingBudget(const Budget& lookup)
      : lookup_(lookup), left_{twice(lookup.nodes), twice(lookup.bytes)} {}

  struct Attempt {
    Budget budget;
    Budget given;
  };
  Attempt start() const {
    const Budget given{std::min(lookup_.nodes, left_.nodes), std::min(lookup_.bytes, left_.bytes)};
    return {given, given};
  }
  // Takes what the attempt spent; true when it ran out of what this listing had left, short of a
  // lookup's budget, so that alone it might have read.
  bool finish(const Attempt& attempt) {
    left_.nodes -= attempt.given.nodes - attempt.budget.nodes;
    left_.bytes -= attempt.given.bytes - attempt.budget.bytes;
    return (attempt.budget.outOfNodes && attempt.given.nodes < lookup_.nodes) ||
           (attempt.budget.outOfBytes && attempt.given.bytes < lookup_.bytes);
  }

 private:
  Budget lookup_;
  Budget left_;
};

}  // namespace

std::size_t PropertyListReader::forEachEntry(
    const std::function<void(const std::string&, std::optional<PropertyListValue>, Listed)>& visit)
    const {
  ListingBudget listing(impl_->budget());
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(impl_->entryCount());
  std::size_t unreadKeys = 0;
  for (std::size_t i = 0; i < impl_->entryCount(); ++i) {
    auto attempt = listing.start();
    auto key = impl_->keyAt(i, attempt.budget);
    listing.finish(attempt);
    if (key) {
      keys.emplace_back(std::move(*key), i);
    } else {
      ++unreadKeys;
    }
  }
  // Stable: of equal keys the first entry comes first, and it is the one shown.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0 && keys[i].first == keys[i - 1].first) continue;
    auto attempt = listing.start();
    auto value = impl_->valueAt(keys[i].second, attempt.budget);
    const bool cut = listing.finish(attempt);
    const Listed how = value ? Listed::read : cut ? Listed::notDecoded : Listed::unreadable;
    visit(keys[i].first, std::move(value), how);
  }
  return unreadKeys;
}

PropertyListValue::Dictionary PropertyListReader::readableEntries() const {
  PropertyListValue::Dictionary entries;
  forEachEntry([&](const std::string& key, std::optional<PropertyListValue> value, Listed) {
    if (value) entries.emplace_hint(entries.end(), key, std::move(*value));
  });
  return entries;
}

bool PropertyListReader::everyEntryReads() const {
  Impl::Budget budget = impl_->budget();
  for (std::size_t i = 0; i < impl_->entryCount(); ++i) {
    if (!impl_->keyAt(i, budget) || !impl_->valueAt(i, budget)) return false;
  }
  return true;
}

}  // namespace foundation
