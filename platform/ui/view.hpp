#pragma once

// View: a cheap immutable value for any view. It shares an immutable node; every modifier returns
// a new view wrapping the old one, so a tree is never changed once built.
//
// Any record with `View body() const` converts to a View; its body is computed when the tree is
// resolved, with the environment in force at that point (see Environment in environment.hpp).
// The nodes a view shares are declared in view_node.hpp, which only the resolver reads.

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/foundation/geometry.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/alignment.hpp"
#include "platform/ui/environment.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/localized_string_key.hpp"
#include "platform/ui/shape_style.hpp"

namespace ui {

struct ViewNode;
class View;

inline constexpr double infinity = std::numeric_limits<double>::infinity();

template <class T>
concept ViewRecord = !std::is_same_v<std::remove_cvref_t<T>, View> && requires(const T& record) {
  { record.body() } -> std::convertible_to<View>;
};

// frame(minWidth:idealWidth:maxWidth:minHeight:idealHeight:maxHeight:alignment:)
// Every field has a default so that `FlexibleFrame{.maxWidth = infinity}` names only what it sets
// (GCC's -Wmissing-field-initializers skips fields with default member initializers).
struct FlexibleFrame {
  std::optional<double> minWidth{};
  std::optional<double> idealWidth{};
  std::optional<double> maxWidth{};
  std::optional<double> minHeight{};
  std::optional<double> idealHeight{};
  std::optional<double> maxHeight{};
  Alignment alignment = Alignment::center;
  friend bool operator==(const FlexibleFrame&, const FlexibleFrame&) = default;
};

enum class AccessibilityChildBehavior { ignore, contain, combine };

enum class ContainerBackgroundPlacement { widget };

// The values a view can hand to its host rather than draw them: a Live Activity's lock-screen
// tint and the colour of the system's buttons on it. The host reads them from the resolved view's
// fields of the same names.
enum class HostValueKey { activityBackgroundTint, activitySystemActionForegroundColor };
inline constexpr HostValueKey hostValueKeys[] = {HostValueKey::activityBackgroundTint,
                                                 HostValueKey::activitySystemActionForegroundColor};
std::string_view nameOf(HostValueKey key);

struct HostValue {
  HostValueKey key;
  Color color;
  friend bool operator==(const HostValue&, const HostValue&) = default;
};

class View {
 public:
  template <ViewRecord T>
  View(T record);  // NOLINT(google-explicit-constructor)

  // A colour is a view too: a rectangle filled with it, taking the whole frame it is offered.
  View(const Color& color);  // NOLINT(google-explicit-constructor)

  explicit View(std::shared_ptr<const ViewNode> node) : node_(std::move(node)) {}

  // Size and place.
  View frame(std::optional<double> width, std::optional<double> height,
             Alignment alignment = Alignment::center) const;
  View frame(FlexibleFrame frame) const;
  View padding(EdgeSet edges, double length) const;
  View padding(double length) const { return padding(EdgeSet::all, length); }
  View padding(foundation::EdgeInsets insets) const;
  View background(ShapeStyle style, EdgeSet ignoresSafeAreaEdges = EdgeSet::all) const;

  // Text attributes for the whole subtree.
  View font(std::optional<Font> font) const;
  View bold(bool isActive = true) const;
  View monospacedDigit() const;
  View lineLimit(std::optional<int> limit) const;
  View minimumScaleFactor(double factor) const;
  View multilineTextAlignment(TextAlignment alignment) const;
  View foregroundStyle(ShapeStyle style) const;

  // environment(_:_:): writes one environment value for the subtree.
  template <class T, std::convertible_to<T> U>
  View environment(T EnvironmentValues::*key, U value) const;

  // Accessibility.
  View accessibilityLabel(LocalizedStringKey label) const;
  View accessibilityHidden(bool hidden) const;
  View accessibilityElement(
      AccessibilityChildBehavior children = AccessibilityChildBehavior::ignore) const;

  // Widget host values.
  View widgetURL(std::optional<foundation::URL> url) const;
  View containerBackground(ContainerBackgroundPlacement placement, Alignment alignment,
                           View content) const;
  View hostValue(HostValue value) const;

  // The node graph behind the view (view_node.hpp), for the resolver.
  const ViewNode& node() const { return *node_; }
  const std::shared_ptr<const ViewNode>& sharedNode() const { return node_; }

 private:
  // Out of line, so that this header needs no more than a declaration of the node graph.
  static std::shared_ptr<const ViewNode> recordNode(std::string_view typeName,
                                                    std::function<View()> body);
  View writingEnvironment(std::function<void(EnvironmentValues&)> write) const;

  std::shared_ptr<const ViewNode> node_;
};

// Text: a view that also takes the text-level modifiers, which return a Text.
class Text : public View {
 public:
  struct Timer {
    foundation::ClosedDateRange interval;
    std::optional<foundation::Date> pauseTime;
    bool countsDown = true;
    bool showsHours = true;
    friend bool operator==(const Timer&, const Timer&) = default;
  };
  struct Verbatim {
    std::string string;
    friend bool operator==(const Verbatim&, const Verbatim&) = default;
  };
  using Content = std::variant<LocalizedStringKey, Verbatim, Timer>;

  // Text(_:tableName:bundle:comment:) with no table name, bundle or comment.
  Text(LocalizedStringKey key);                             // NOLINT(google-explicit-constructor)
  Text(const char* key) : Text(LocalizedStringKey(key)) {}  // NOLINT(google-explicit-constructor)
  // Text(verbatim:)
  static Text verbatim(std::string string);
  // Text(timerInterval:pauseTime:countsDown:showsHours:)
  Text(foundation::ClosedDateRange timerInterval, std::optional<foundation::Date> pauseTime,
       bool countsDown, bool showsHours);

  Text font(std::optional<Font> font) const;
  Text bold() const;
  Text monospacedDigit() const;
  Text foregroundColor(std::optional<Color> color) const;

 private:
  explicit Text(std::shared_ptr<const ViewNode> node);
};

// A circle: the largest circle centred in its frame. Unfilled, it takes the foreground style.
class Circle : public View {
 public:
  Circle();
  View fill(ShapeStyle style) const;
};

// A rectangle filling its whole frame. Unfilled, it takes the foreground style.
class Rectangle : public View {
 public:
  Rectangle();
  View fill(ShapeStyle style) const;
};

struct HStackOptions {
  VerticalAlignment alignment = VerticalAlignment::center;
  std::optional<double> spacing{};  // none: the platform's default spacing
};
struct VStackOptions {
  HorizontalAlignment alignment = HorizontalAlignment::center;
  std::optional<double> spacing{};
};
struct ZStackOptions {
  Alignment alignment = Alignment::center;
};

View HStack(HStackOptions options, std::vector<View> children);
View VStack(VStackOptions options, std::vector<View> children);
View ZStack(ZStackOptions options, std::vector<View> children);

template <class... Children>
View HStack(HStackOptions options, Children&&... children) {
  return HStack(options, std::vector<View>{View(std::forward<Children>(children))...});
}
template <class... Children>
View VStack(VStackOptions options, Children&&... children) {
  return VStack(options, std::vector<View>{View(std::forward<Children>(children))...});
}
template <class... Children>
View ZStack(ZStackOptions options, Children&&... children) {
  return ZStack(options, std::vector<View>{View(std::forward<Children>(children))...});
}

View Spacer(std::optional<double> minLength = std::nullopt);
View Divider();

// ViewThatFits(in:): the first candidate whose ideal size fits along the given axes, else the last.
View ViewThatFits(AxisSet in, std::vector<View> candidates);
template <class... Candidates>
View ViewThatFits(AxisSet in, Candidates&&... candidates) {
  return ViewThatFits(in, std::vector<View>{View(std::forward<Candidates>(candidates))...});
}

// AnyView: a type-erased view; it adds nothing to the tree.
View AnyView(View view);

namespace detail {
template <class T>
constexpr std::string_view typeNameOf() {
  std::string_view name = __PRETTY_FUNCTION__;
  const auto start = name.find("T = ") + 4;
  const auto end = name.find_first_of(";]", start);
  return name.substr(start, end - start);
}
}  // namespace detail

template <ViewRecord T>
View::View(T record)
    : node_(recordNode(detail::typeNameOf<T>(),
                       [record = std::move(record)] { return View(record.body()); })) {}

template <class T, std::convertible_to<T> U>
View View::environment(T EnvironmentValues::*key, U value) const {
  return writingEnvironment(
      [key, written = T(std::move(value))](EnvironmentValues& values) { values.*key = written; });
}

}  // namespace ui
