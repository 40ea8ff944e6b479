#include "platform/foundation/property_list_reader.hpp"

#include <algorithm>
#include <unordered_set>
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

PropertyListValue::Dictionary PropertyListReader::readableEntries() const {
  PropertyListValue::Dictionary entries;
  std::unordered_set<std::string> seen;
  Impl::Budget budget = impl_->budget();
  for (std::size_t i = 0; i < impl_->entryCount(); ++i) {
    auto key = impl_->keyAt(i);
    if (!key || !seen.insert(*key).second) continue;
    if (auto value = impl_->valueAt(i, budget)) entries.emplace(std::move(*key), std::move(*value));
  }
  return entries;
}

std::size_t PropertyListReader::forEachEntry(
    const std::function<void(const std::string&, std::optional<PropertyListValue>)>& visit) const {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(impl_->entryCount());
  std::size_t unreadKeys = 0;
  for (std::size_t i = 0; i < impl_->entryCount(); ++i) {
    if (auto key = impl_->keyAt(i)) {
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
    Impl::Budget budget = impl_->budget();
    visit(keys[i].first, impl_->valueAt(keys[i].second, budget));
  }
  return unreadKeys;
}

bool PropertyListReader::everyEntryReads() const {
  Impl::Budget budget = impl_->budget();
  for (std::size_t i = 0; i < impl_->entryCount(); ++i) {
    if (!impl_->keyAt(i) || !impl_->valueAt(i, budget)) return false;
  }
  return true;
}

}  // namespace foundation
