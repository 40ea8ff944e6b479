/*
 * Builds string table keys that may carry one text argument; an empty argument still makes a key
 * formatted, because only its presence is tested.
 */
#include "platform/ui/localized_string_key.hpp"

namespace ui {

LocalizedStringKey LocalizedStringKey::formatted(std::string literal, std::string argument) {
  LocalizedStringKey key(std::move(literal));
  key.argument_ = std::move(argument);
  return key;
}

std::string LocalizedStringKey::tableKey() const {
  return isFormatted() ? literal_ + "%@" : literal_;
}

std::string LocalizedStringKey::fallbackText() const {
  return isFormatted() ? literal_ + *argument_ : literal_;
}

}  // namespace ui
