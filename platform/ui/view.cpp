/*
 * Builds the immutable node graph behind View. Constructors and factory functions make the text,
 * shape and container nodes, while View's modifiers wrap the current view in a ModifiedNode that
 * describes the change. Nothing is measured or drawn here: record bodies and environment writes
 * are stored as callables to be run later. Text's own modifiers work differently: they copy the
 * TextNode, change one field and return a Text on the new node, so no wrapper is added.
 */
#include "platform/ui/view.hpp"

#include <utility>

#include "platform/foundation/broken_invariant.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {
namespace {

template <class Node>
std::shared_ptr<const ViewNode> make(Node node) {
  return std::make_shared<const ViewNode>(ViewNode{std::move(node)});
}

// Copying `content` copies a shared pointer, so the old and the new view share one subtree. Order
// matters: `v.padding(8).background(c)` makes the background the outer wrapper and the padding the
// inner one.
View modified(const View& content, Modifier modifier) {
  return View(make(ModifiedNode{content, std::move(modifier)}));
}

// A subtree write of one environment value, under the name the inspector and tests know it by.
template <auto Key, class Value>
View writing(const View& content, std::string_view key, Value value) {
  return modified(content,
                  EnvironmentModifier{key, [value = std::move(value)](EnvironmentValues& values) {
                                        // Copied rather than moved out, because the stored
                                        // function may run more than once and must find the value
                                        // intact each time.
                                        values.*Key = value;
                                      }});
}

std::shared_ptr<const ViewNode> textNode(Text::Content content) {
  TextNode text{std::move(content), std::nullopt, false, false, std::nullopt};
  return make(std::move(text));
}

// Text's modifiers rely on a Text holding a TextNode. Its constructors here keep to that; the
// check reports a break of the rule instead of dereferencing null.
const TextNode& textNodeOf(const View& view) {
  const auto* text = std::get_if<TextNode>(&view.node().content);
  if (text == nullptr) foundation::brokenInvariant("a Text whose node is not a text");
  return *text;
}

}  // namespace

View::View(const Color& color) : View(make(RectangleNode{color})) {}

// The body is stored and not called, since it has to run with the environment in force where the
// record sits in the tree. `typeName` must view storage that outlives the node; the View template
// passes a piece of a static function-name string.
std::shared_ptr<const ViewNode> View::recordNode(std::string_view typeName,
                                                 std::function<View()> body) {
  return make(RecordNode{typeName, std::move(body)});
}

// Writes made through environment() all carry this one name, unlike those of the named modifiers
// below, which go through writing().
View View::writingEnvironment(std::function<void(EnvironmentValues&)> write) const {
  return modified(*this, EnvironmentModifier{"environment", std::move(write)});
}

View View::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
  return modified(*this, FrameModifier{width, height, alignment});
}

View View::frame(FlexibleFrame frame) const {
  return modified(*this, FlexibleFrameModifier{frame});
}

// Edges outside the set get 0: leading alone with a length of 8 gives insets of 8 on the leading
// side and 0 on the other three.
View View::padding(EdgeSet edges, double length) const {
  const auto on = [edges, length](EdgeSet edge) { return contains(edges, edge) ? length : 0.0; };
  return padding(foundation::EdgeInsets{.top = on(EdgeSet::top),
                                        .leading = on(EdgeSet::leading),
                                        .bottom = on(EdgeSet::bottom),
                                        .trailing = on(EdgeSet::trailing)});
}

View View::padding(foundation::EdgeInsets insets) const {
  return modified(*this, PaddingModifier{insets});
}

View View::background(ShapeStyle style, EdgeSet ignoresSafeAreaEdges) const {
  return modified(*this, BackgroundModifier{std::move(style), ignoresSafeAreaEdges});
}

// Sets a default for the subtree through the environment. Text::font hides this one for a Text and
// writes to the node itself; neither is virtual, so the static type of the view decides which one
// runs.
View View::font(std::optional<Font> font) const {
  return writing<&EnvironmentValues::font>(*this, "font", std::move(font));
}

View View::bold(bool isActive) const {
  return writing<&EnvironmentValues::isBold>(*this, "bold", isActive);
}

View View::monospacedDigit() const {
  return writing<&EnvironmentValues::monospacedDigit>(*this, "monospacedDigit", true);
}

View View::lineLimit(std::optional<int> limit) const {
  return writing<&EnvironmentValues::lineLimit>(*this, "lineLimit", limit);
}

View View::minimumScaleFactor(double factor) const {
  return writing<&EnvironmentValues::minimumScaleFactor>(*this, "minimumScaleFactor", factor);
}

View View::multilineTextAlignment(TextAlignment alignment) const {
  return writing<&EnvironmentValues::multilineTextAlignment>(*this, "multilineTextAlignment",
                                                             alignment);
}

View View::foregroundStyle(ShapeStyle style) const {
  // A hierarchical level is made concrete against the foreground it replaces, so that texts under
  // it see "secondary of what was in force here", not of whatever is in force where they are.
  return modified(
      *this,
      EnvironmentModifier{"foregroundStyle", [style = std::move(style)](EnvironmentValues& values) {
                            // The right-hand side reads the outer style before the assignment
                            // replaces it, so this write has to run after those of the enclosing
                            // views. With red in force, `secondary` is stored as red at opacity
                            // 0.6.
                            values.foregroundStyle = concreteStyle(style, values.foregroundStyle);
                          }});
}

View View::accessibilityLabel(LocalizedStringKey label) const {
  return modified(*this, AccessibilityLabelModifier{std::move(label)});
}

View View::accessibilityHidden(bool hidden) const {
  return modified(*this, AccessibilityHiddenModifier{hidden});
}

View View::accessibilityElement(AccessibilityChildBehavior children) const {
  return modified(*this, AccessibilityElementModifier{children});
}

View View::widgetURL(std::optional<foundation::URL> url) const {
  return modified(*this, WidgetURLModifier{std::move(url)});
}

// `content` is a view tree of its own, kept inside the modifier beside the wrapped view rather
// than as a child of it.
View View::containerBackground(ContainerBackgroundPlacement placement, Alignment alignment,
                               View content) const {
  return modified(*this, ContainerBackgroundModifier{placement, alignment, std::move(content)});
}

// A new key needs a case here and an entry in hostValueKeys. Leaving out a default lets compilers
// that check enum switches point at a missing case.
std::string_view nameOf(HostValueKey key) {
  switch (key) {
    case HostValueKey::activityBackgroundTint:
      return "activityBackgroundTint";
    case HostValueKey::activitySystemActionForegroundColor:
      return "activitySystemActionForegroundColor";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

View View::hostValue(HostValue value) const {
  return modified(*this, HostValueModifier{std::move(value)});
}

Text::Text(LocalizedStringKey key) : View(textNode(std::move(key))) {}

// Precondition: the node's content is a TextNode, or the next text-level modifier stops in
// textNodeOf.
Text::Text(std::shared_ptr<const ViewNode> node) : View(std::move(node)) {}

// The Verbatim wrapper selects the variant alternative that is not a key, keeping the string apart
// from table lookup.
Text Text::verbatim(std::string string) {
  return Text(textNode(Verbatim{std::move(string)}));
}

// The bounds are stored unchecked; timerText shows zero for a reversed or non-finite range. No
// pause time means that the timer follows the current instant.
Text::Text(foundation::ClosedDateRange timerInterval, std::optional<foundation::Date> pauseTime,
           bool countsDown, bool showsHours)
    : View(textNode(Timer{timerInterval, pauseTime, countsDown, showsHours})) {}

// Works on a copy of the node, so other views sharing the old one keep their look. Passing none
// takes the text's own font away again.
Text Text::font(std::optional<Font> font) const {
  TextNode text = textNodeOf(*this);
  text.font = std::move(font);
  return Text(make(std::move(text)));
}

Text Text::bold() const {
  TextNode text = textNodeOf(*this);
  text.bold = true;
  return Text(make(std::move(text)));
}

Text Text::monospacedDigit() const {
  TextNode text = textNodeOf(*this);
  text.monospacedDigit = true;
  return Text(make(std::move(text)));
}

Text Text::foregroundColor(std::optional<Color> color) const {
  TextNode text = textNodeOf(*this);
  text.foregroundColor = std::move(color);
  return Text(make(std::move(text)));
}

Circle::Circle() : View(make(CircleNode{})) {}

// Makes a fresh node instead of wrapping this one. The result is a plain View, so fill cannot be
// called on it a second time.
View Circle::fill(ShapeStyle style) const {
  return View(make(CircleNode{std::move(style)}));
}

Rectangle::Rectangle() : View(make(RectangleNode{})) {}

View Rectangle::fill(ShapeStyle style) const {
  return View(make(RectangleNode{std::move(style)}));
}

// The options carry just the vertical alignment, so the horizontal half is filled with center to
// make the full Alignment a StackNode takes; VStack does the reverse.
View HStack(HStackOptions options, std::vector<View> children) {
  return View(make(StackNode{StackAxis::horizontal,
                             Alignment{HorizontalAlignment::center, options.alignment},
                             options.spacing, std::move(children)}));
}

View VStack(VStackOptions options, std::vector<View> children) {
  return View(
      make(StackNode{StackAxis::vertical, Alignment{options.alignment, VerticalAlignment::center},
                     options.spacing, std::move(children)}));
}

// Takes both halves of the alignment from the options and passes no spacing, as the children lie
// along the depth axis.
View ZStack(ZStackOptions options, std::vector<View> children) {
  return View(
      make(StackNode{StackAxis::depth, options.alignment, std::nullopt, std::move(children)}));
}

View Spacer(std::optional<double> minLength) {
  return View(make(SpacerNode{minLength}));
}

View Divider() {
  return View(make(DividerNode{}));
}

// The order of the candidates is kept and matters: the first that fits is chosen, so the preferred
// one goes first and the fallback last.
View ViewThatFits(AxisSet in, std::vector<View> candidates) {
  return View(make(ViewThatFitsNode{in, std::move(candidates)}));
}

View AnyView(View view) {
  return View(make(AnyViewNode{std::move(view)}));
}

}  // namespace ui
