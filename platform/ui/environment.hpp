#pragma once

// The environment: values inherited down a view tree and overridden by modifiers. A view record
// declares the values its body reads as `Environment<&EnvironmentValues::...>` fields; they are
// read when the body is computed, never passed by the record's creator.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/date.hpp"
#include "platform/ui/alignment.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/shape_style.hpp"

namespace ui {

class StringTable;

enum class WidgetFamily {
  systemSmall,
  systemMedium,
  systemLarge,
  systemExtraLarge,
  accessoryCircular,
  accessoryRectangular,
  accessoryInline,
};

std::string_view nameOf(WidgetFamily family);

struct EnvironmentValues {
  ColorScheme colorScheme = ColorScheme::light;
  LayoutDirection layoutDirection = LayoutDirection::leftToRight;
  WidgetFamily widgetFamily = WidgetFamily::systemSmall;
  DynamicTypeSize dynamicTypeSize = DynamicTypeSize::large;

  // Text attributes that subtree modifiers write and texts inherit.
  std::optional<Font> font{};                   // none: the body text style
  std::optional<ShapeStyle> foregroundStyle{};  // none: the primary colour
  bool isBold = false;
  bool monospacedDigit = false;
  std::optional<int> lineLimit{};
  double minimumScaleFactor = 1.0;
  TextAlignment multilineTextAlignment = TextAlignment::leading;

  // The extension's string table for the user's locale's language (none: every key shows its
  // literal). The locale and zone themselves are the platform's current ones (Locale::current),
  // which the host sets for the time of a draw, and which the product's time formatting reads.
  std::shared_ptr<const StringTable> stringTable{};

  // The instant the host renders at; self-updating texts (timers) show their state at it.
  foundation::Date now{0};
};

namespace detail {
// The environment of the body being computed on this thread; set only by the resolver while it
// calls a body, so that environment fields read the values in force at that point of the tree.
const EnvironmentValues& environmentInForce();

class EnvironmentScope {
 public:
  explicit EnvironmentScope(const EnvironmentValues& values);
  ~EnvironmentScope();
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  const EnvironmentValues* previous_;
};
}  // namespace detail

// A field bound to an environment value, as in `Environment<&EnvironmentValues::colorScheme>
// colorScheme;`. Reading it outside a body computation is a programming error and aborts.
template <auto Key>
class Environment {
 public:
  using Value = std::remove_cvref_t<decltype(std::declval<const EnvironmentValues&>().*Key)>;

  const Value& get() const { return detail::environmentInForce().*Key; }
  operator const Value&() const { return get(); }  // NOLINT(google-explicit-constructor)

  friend bool operator==(const Environment& field, const Value& value) {
    return field.get() == value;
  }
};

}  // namespace ui
