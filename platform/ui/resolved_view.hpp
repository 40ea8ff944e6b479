#pragma once

// A resolved view tree: every record's body computed, the environment applied, texts looked up and
// colours resolved for the scheme in force. Only primitives and layout modifiers remain; this is
// what layout measures and places. It knows no geometry.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/alignment.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/gradient_stop.hpp"
#include "platform/ui/shape_style.hpp"
#include "platform/ui/view.hpp"

namespace ui {

struct ResolvedGradient {
  std::vector<GradientStop> stops;
  UnitPoint startPoint;  // logical: x 0 is the leading edge
  UnitPoint endPoint;
  friend bool operator==(const ResolvedGradient&, const ResolvedGradient&) = default;
};

using ResolvedStyle = std::variant<foundation::RGBA, ResolvedGradient>;

struct ResolvedText {
  std::string string{};  // as shown before truncation: looked up, formatted, or the timer's text
  ResolvedFont font{};
  bool monospacedDigit = false;
  foundation::RGBA color{};
  std::optional<int> lineLimit{};
  double minimumScaleFactor = 1.0;
  TextAlignment alignment = TextAlignment::leading;
  // A self-updating timer's own record, so a host can tell when its text will change.
  std::optional<Text::Timer> timer{};
  // The key a localized text was looked up under, so tools can make a table of every text shown.
  std::optional<LocalizedStringKey> key{};
  friend bool operator==(const ResolvedText&, const ResolvedText&) = default;
};

struct ResolvedStack {
  StackAxis axis;
  Alignment alignment;
  double spacing;  // the platform default already filled in
};
struct ResolvedSpacer {
  double minLength;  // the platform default already filled in
};
struct ResolvedDivider {
  foundation::RGBA color;
};
struct ResolvedViewThatFits {
  AxisSet axes;
};
struct ResolvedCircle {
  ResolvedStyle fill;
};
// Fills its whole frame (a Rectangle, or a Color used as a view).
struct ResolvedRectangle {
  ResolvedStyle fill;
};
struct ResolvedFrame {
  std::optional<double> width;
  std::optional<double> height;
  Alignment alignment;
};
struct ResolvedFlexibleFrame {
  FlexibleFrame frame;
};
struct ResolvedPadding {
  foundation::EdgeInsets insets;  // logical: leading and trailing
};
// Draws its style behind its one child, over the child's bounds grown into the safe area on the
// ignored edges.
struct ResolvedBackground {
  ResolvedStyle style;
  EdgeSet ignoresSafeAreaEdges;
};

struct ResolvedAccessibility {
  std::optional<std::string> label{};  // replaces the text of the subtree
  bool hidden = false;
  std::optional<AccessibilityChildBehavior> element{};
};

struct ResolvedNode {
  using Payload = std::variant<ResolvedStack, ResolvedSpacer, ResolvedDivider, ResolvedViewThatFits,
                               ResolvedText, ResolvedCircle, ResolvedRectangle, ResolvedFrame,
                               ResolvedFlexibleFrame, ResolvedPadding, ResolvedBackground>;

  int id = 0;  // preorder index in its tree, for tying frames and accessibility elements together
  Payload payload;
  LayoutDirection layoutDirection = LayoutDirection::leftToRight;
  ResolvedAccessibility accessibility{};
  std::vector<ResolvedNode> children{};

  // The primitive's name as the inspector shows it: HStack, VStack, ZStack, Spacer, Divider,
  // ViewThatFits, Text, Circle, Rectangle, Frame, FlexibleFrame, Padding, Background.
  std::string_view kindName() const;
};

struct ResolvedContainerBackground {
  Alignment alignment;
  std::shared_ptr<const ResolvedNode> content;
};

// What the views handed to their host, resolved under the scheme in force; unset where no view set
// the value.
struct HostValues {
  std::optional<foundation::RGBA> activityBackgroundTint;
  std::optional<foundation::RGBA> activitySystemActionForegroundColor;

  std::optional<foundation::RGBA>& operator[](HostValueKey key);
  const std::optional<foundation::RGBA>& operator[](HostValueKey key) const;
  // Takes each value this lacks from `other`.
  void fillFrom(const HostValues& other);

  friend bool operator==(const HostValues&, const HostValues&) = default;
};

// A resolved tree with what it hands to its host instead of drawing.
struct ResolvedView {
  ResolvedNode root{};
  std::optional<foundation::URL> widgetURL{};
  std::optional<ResolvedContainerBackground> containerBackground{};
  HostValues hostValues{};
};

// Computes every body under `environment` and returns the resolved tree.
ResolvedView resolve(const View& view, const EnvironmentValues& environment);

// Platform defaults the resolver fills in.
inline constexpr double defaultStackSpacing = 8;
inline constexpr double defaultSpacerMinLength = 8;

}  // namespace ui
