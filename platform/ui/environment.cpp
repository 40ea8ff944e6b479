/*
 * Tracks which environment values are in force while a body is computed, through a pointer that
 * EnvironmentScope sets and restores.
 */
#include "platform/ui/environment.hpp"

#include <array>

#include "platform/foundation/broken_invariant.hpp"

namespace ui {
namespace {

// One per thread, so threads computing bodies at once do not see each other's values.
thread_local const EnvironmentValues* inForce = nullptr;

// Indexed by the enumerator's value, so the order must match WidgetFamily; at() throws for a value
// past the end.
constexpr std::array<std::string_view, 7> familyNames = {
    "systemSmall",       "systemMedium",         "systemLarge",     "systemExtraLarge",
    "accessoryCircular", "accessoryRectangular", "accessoryInline",
};

}  // namespace

std::string_view nameOf(WidgetFamily family) {
  return familyNames.at(static_cast<std::size_t>(family));
}

namespace detail {

const EnvironmentValues& environmentInForce() {
  if (inForce == nullptr) {
    foundation::brokenInvariant(
        "an Environment<...> field was read outside a body computation; environment values "
        "exist only while ui::resolve computes a body, so read them inside body(), not when "
        "creating the view");
  }
  return *inForce;
}

// Remembering the previous pointer lets scopes nest. Only the address is kept, so `values` must
// outlive the scope.
EnvironmentScope::EnvironmentScope(const EnvironmentValues& values) : previous_(inForce) {
  inForce = &values;
}

EnvironmentScope::~EnvironmentScope() {
  inForce = previous_;
}

}  // namespace detail
}  // namespace ui
