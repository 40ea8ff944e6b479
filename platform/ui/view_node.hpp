#pragma once

// The node graph behind View: what each primitive and modifier records, shared immutably between
// the views that hold it. The resolver reads it; views are built only through view.hpp, and
// product code never touches a node.

#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui/view.hpp"

namespace ui {

struct StackNode {
  StackAxis axis;
  Alignment alignment;  // a row uses the vertical part, a column the horizontal part
  std::optional<double> spacing;
  std::vector<View> children;
};
struct SpacerNode {
  std::optional<double> minLength{};
};
struct DividerNode {};
struct ViewThatFitsNode {
  AxisSet axes;
  std::vector<View> candidates;
};
struct CircleNode {
  std::optional<ShapeStyle> fill{};
};
struct RectangleNode {
  std::optional<ShapeStyle> fill{};
};
struct TextNode {
  Text::Content content;
  std::optional<Font> font{};
  bool bold = false;
  bool monospacedDigit = false;
  std::optional<Color> foregroundColor{};
};
struct AnyViewNode {
  View content;
};
struct RecordNode {
  std::string_view typeName;
  std::function<View()> body;  // a copy of the record, asked for its body
};

struct FrameModifier {
  std::optional<double> width;
  std::optional<double> height;
  Alignment alignment;
};
struct FlexibleFrameModifier {
  FlexibleFrame frame;
};
struct PaddingModifier {
  foundation::EdgeInsets insets;
};
struct BackgroundModifier {
  ShapeStyle style;
  EdgeSet ignoresSafeAreaEdges;
};
// An environment write; the function only assigns a copied value, it holds no state.
struct EnvironmentModifier {
  std::string_view key;
  std::function<void(EnvironmentValues&)> write;
};
struct AccessibilityLabelModifier {
  LocalizedStringKey label;
};
struct AccessibilityHiddenModifier {
  bool hidden;
};
struct AccessibilityElementModifier {
  AccessibilityChildBehavior children;
};
struct WidgetURLModifier {
  std::optional<foundation::URL> url;
};
struct ContainerBackgroundModifier {
  ContainerBackgroundPlacement placement;
  Alignment alignment;
  View content;
};
struct HostValueModifier {
  HostValue value;
};

using Modifier = std::variant<FrameModifier, FlexibleFrameModifier, PaddingModifier,
                              BackgroundModifier, EnvironmentModifier, AccessibilityLabelModifier,
                              AccessibilityHiddenModifier, AccessibilityElementModifier,
                              WidgetURLModifier, ContainerBackgroundModifier, HostValueModifier>;

struct ModifiedNode {
  View content;
  Modifier modifier;
};

struct ViewNode {
  std::variant<StackNode, SpacerNode, DividerNode, ViewThatFitsNode, CircleNode, RectangleNode,
               TextNode, AnyViewNode, RecordNode, ModifiedNode>
      content;
};

}  // namespace ui
