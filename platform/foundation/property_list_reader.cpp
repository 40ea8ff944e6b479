#include "platform/foundation/property_list_reader.hpp"

#include <unordered_set>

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

bool PropertyListReader::everyEntryReads() const {
  Impl::Budget budget = impl_->budget();
  for (std::size_t i = 0; i < impl_->entryCount(); ++i) {
    if (!impl_->keyAt(i) || !impl_->valueAt(i, budget)) return false;
  }
  return true;
}

}  // namespace foundation
