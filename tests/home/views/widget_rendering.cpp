/*
 * Renders the widget for the view tests and offers lookups over the result. renderWidget turns an
 * entry and a variant into a resolved tree and a laid-out tree; nodesOfKind, textNode and parentOf
 * then search the laid-out one, and describe prints it for failure messages. The bounds helpers
 * give the rectangles expected on the host's default device. Lookups return pointers into the tree
 * they were given, so that tree must outlive them. Rendering changes the process-wide system
 * version for a moment and leaves it at 17.0.
 */
#include "tests/home/views/widget_rendering.hpp"

#include <cstdio>
#include <sstream>

#include "home/views/toval_widget_container.hpp"
#include "platform/host/placement.hpp"
#include "platform/layout/layout.hpp"
#include "platform/text/pango/pango_text_measurer.hpp"

namespace toval::views_test {

// Every combination of two families, two schemes and two versions, eight in all, with the version
// changing fastest.
std::vector<Variant> everyVariant() {
  std::vector<Variant> variants;
  for (const auto family : {ui::WidgetFamily::systemSmall, ui::WidgetFamily::systemMedium}) {
    for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
      for (const auto os : {system16_4, system17_0}) variants.push_back({family, scheme, os});
    }
  }
  return variants;
}

// Builds names such as medium_dark_17_0 from letters, digits and underscores, as test name
// suffixes require. Any family but medium reads as small and the patch number is left out, so a
// new variant differing in those alone would get a duplicate name.
std::string nameOf(const Variant& variant) {
  std::string name = variant.family == ui::WidgetFamily::systemMedium ? "medium" : "small";
  name += variant.scheme == ui::ColorScheme::dark ? "_dark_" : "_light_";
  name += std::to_string(variant.os.majorVersion) + "_" + std::to_string(variant.os.minorVersion);
  return name;
}

// GoogleTest finds this overload through the argument's namespace and prints the readable name for
// a parameter.
void PrintTo(const Variant& variant, std::ostream* out) {
  *out << nameOf(variant);
}

// Asks with 17.0 whatever the variant, as callers want the outer size and not the content area.
// The placement is dereferenced directly, so the family must be one the default device can place.
foundation::Size widgetSize(ui::WidgetFamily family) {
  return host::placeWidget(host::defaultDevice(), family, system17_0)->size;
}

foundation::Rect layoutBounds(const Variant& variant) {
  return host::placeWidget(host::defaultDevice(), variant.family, variant.os)->content;
}

foundation::Rect contentBounds(const Variant& variant) {
  // From 17.0 the host's margins are already taken off the layout area, so nothing more is
  // subtracted.
  if (variant.os >= system17_0) return layoutBounds(variant);
  // Before 17.0 the container pads the content by 12 points itself.
  const foundation::Size size = widgetSize(variant.family);
  return {{12, 12}, {size.width - 24, size.height - 24}};
}

ui::EnvironmentValues deviceEnvironment(ui::WidgetFamily family, ui::ColorScheme scheme) {
  ui::EnvironmentValues environment;
  environment.widgetFamily = family;
  environment.colorScheme = scheme;
  // Left to right on purpose: the right-to-left order the tests expect must come from the widget
  // and not from the device.
  environment.layoutDirection = ui::LayoutDirection::leftToRight;
  environment.now = foundation::Date(787'000'000);  // 2025-12-09, a working day
  return environment;
}

// One shared measurer serves both layout and the tests' own width checks, so their numbers agree.
text::TextMeasurer& pangoMeasurer() {
  return text::PangoTextMeasurer::shared();
}

std::vector<ui::AccessibilityElement> RenderedWidget::accessibility() const {
  // Nodes that were resolved but never laid out are filtered out by id. That keeps the form of the
  // line the small column did not choose out of the spoken label.
  return ui::accessibilityElements(
      resolved.root, [this](int id) { return layout::findNode(root, id) != nullptr; });
}

RenderedWidget renderWidget(const TovalEntry& entry, const Variant& variant) {
  // The version has to be in place before resolving, where the container picks its background, and
  // is restored right after so that later code sees 17.0.
  foundation::ProcessInfo::setOperatingSystemVersion(variant.os);
  ui::ResolvedView resolved = ui::resolve(TovalWidgetContainer{.entry = entry},
                                          deviceEnvironment(variant.family, variant.scheme));
  foundation::ProcessInfo::setOperatingSystemVersion(system17_0);
  // Layout reads the resolved tree, so it must finish before that tree is moved into the result.
  layout::LaidOutNode root = layout::layOut(resolved.root, layoutBounds(variant), pangoMeasurer());
  return {std::move(resolved), std::move(root)};
}

TovalEntry entryWith(std::optional<std::int64_t> leaveRemaining, std::string attState,
                     std::optional<std::string> attTime, bool signedOut) {
  // The date equals the environment's current time, so the entry belongs to the moment being
  // rendered.
  return TovalEntry{.date = foundation::Date(787'000'000),
                    .leaveRemaining = leaveRemaining,
                    .attState = std::move(attState),
                    .attTime = std::move(attTime),
                    .signedOut = signedOut};
}

namespace {

void collect(const layout::LaidOutNode& node, std::string_view kind,
             std::vector<const layout::LaidOutNode*>& out) {
  // Adds a node before its children, so results come in tree order; callers rely on this when they
  // take the last text.
  if (node.kind == kind) out.push_back(&node);
  for (const auto& child : node.children) collect(child, kind, out);
}

void collectResolved(const ui::ResolvedNode& node, std::string_view kind,
                     std::vector<const ui::ResolvedNode*>& out) {
  if (node.kindName() == kind) out.push_back(&node);
  for (const auto& child : node.children) collectResolved(child, kind, out);
}

std::string hex(const foundation::RGBA& color) {
  char buffer[16];
  // Adding a half rounds to the nearest step instead of truncating: 79 / 255 comes back as 79 and
  // prints as 4F.
  const auto channel = [](double c) { return static_cast<unsigned>(c * 255 + 0.5); };
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", channel(color.red),
                channel(color.green), channel(color.blue), channel(color.alpha));
  return buffer;
}

void describeInto(const layout::LaidOutNode& node, int depth, std::ostringstream& out) {
  const foundation::Rect& f = node.frame;
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << node.kind << " (" << f.minX()
      << ", " << f.minY() << ", " << f.width() << " x " << f.height() << ")";
  if (node.text) out << " \"" << node.text->shownText << "\" " << hex(node.text->color);
  out << "\n";
  for (const auto& child : node.children) describeInto(child, depth + 1, out);
}

}  // namespace

std::vector<const layout::LaidOutNode*> nodesOfKind(const layout::LaidOutNode& root,
                                                    std::string_view kind) {
  std::vector<const layout::LaidOutNode*> nodes;
  collect(root, kind, nodes);
  return nodes;
}

const layout::LaidOutNode* textNode(const layout::LaidOutNode& root, std::string_view string) {
  for (const auto* node : nodesOfKind(root, "Text")) {
    // Matches the requested text, not the shown one, so a line cut with an ellipsis is still found
    // by its full string. The first match in tree order wins.
    if (node->text && node->text->request.text == string) return node;
  }
  return nullptr;
}

const layout::LaidOutNode* parentOf(const layout::LaidOutNode& root,
                                    const layout::LaidOutNode& node) {
  for (const auto& child : root.children) {
    // Compares addresses, so the node must come from this same tree and not be a copy. The root
    // itself has no parent and gives null.
    if (&child == &node) return &root;
    if (const auto* found = parentOf(child, node)) return found;
  }
  return nullptr;
}

std::vector<const ui::ResolvedNode*> resolvedNodesOfKind(const ui::ResolvedNode& root,
                                                         std::string_view kind) {
  std::vector<const ui::ResolvedNode*> nodes;
  collectResolved(root, kind, nodes);
  return nodes;
}

std::vector<std::string> shownTexts(const layout::LaidOutNode& root) {
  std::vector<std::string> texts;
  // Collects the text as displayed, so a truncated line appears with its ellipsis.
  for (const auto* node : nodesOfKind(root, "Text")) texts.push_back(node->text->shownText);
  return texts;
}

std::string describe(const layout::LaidOutNode& root) {
  std::ostringstream out;
  describeInto(root, 0, out);
  return out.str();
}

foundation::RGBA sRGB(int red, int green, int blue, double alpha) {
  // Scales the channels from 0–255 to 0–1, so 255 becomes 1.0; alpha is already a fraction and
  // passes through unchanged.
  return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

}  // namespace toval::views_test
