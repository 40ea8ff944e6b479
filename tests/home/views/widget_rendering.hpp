#pragma once

// Renders the home widget the way the widget host does, for the view tests: resolve the container
// under a device-like environment, then lay it out in the family's size with the real Pango
// measurer.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "home/data/toval_entry.hpp"
#include "platform/foundation/geometry.hpp"
#include "platform/foundation/process_info.hpp"
#include "platform/layout/laid_out_node.hpp"
#include "platform/text/text_measurer.hpp"
#include "platform/ui/accessibility.hpp"
#include "platform/ui/resolved_view.hpp"

namespace toval::views_test {

struct Variant {
  ui::WidgetFamily family;
  ui::ColorScheme scheme;
  foundation::OperatingSystemVersion os;
};

inline constexpr foundation::OperatingSystemVersion system16_4{16, 4, 0};
inline constexpr foundation::OperatingSystemVersion system17_0{17, 0, 0};

// small/medium x light/dark x 16.4/17.0
std::vector<Variant> everyVariant();
std::string nameOf(const Variant& variant);
void PrintTo(const Variant& variant, std::ostream* out);

// The default device's widget sizes, as the host places them.
foundation::Size widgetSize(ui::WidgetFamily family);

// What the host lays the view out in (host::placeWidget): the whole widget before 17.0, the widget
// less its 16-point content margins from 17.0.
foundation::Rect layoutBounds(const Variant& variant);
// Where the widget's content lies: inside the container's own 12-point padding before 17.0, inside
// the host's margins from 17.0.
foundation::Rect contentBounds(const Variant& variant);

// A left-to-right device, as most test machines are: the widget must force right to left itself.
ui::EnvironmentValues deviceEnvironment(ui::WidgetFamily family, ui::ColorScheme scheme);

text::TextMeasurer& pangoMeasurer();

struct RenderedWidget {
  ui::ResolvedView resolved;
  layout::LaidOutNode root;

  std::vector<ui::AccessibilityElement> accessibility() const;
};

// Sets the running system to the variant's version for the render and restores 17.0 afterwards.
RenderedWidget renderWidget(const TovalEntry& entry, const Variant& variant);

TovalEntry entryWith(std::optional<std::int64_t> leaveRemaining, std::string attState,
                     std::optional<std::string> attTime, bool signedOut);

// Tree queries over the laid-out tree, in preorder.
std::vector<const layout::LaidOutNode*> nodesOfKind(const layout::LaidOutNode& root,
                                                    std::string_view kind);
// The text whose untruncated string is `string`; nullptr when none is drawn.
const layout::LaidOutNode* textNode(const layout::LaidOutNode& root, std::string_view string);
const layout::LaidOutNode* parentOf(const layout::LaidOutNode& root,
                                    const layout::LaidOutNode& node);
// The resolved nodes of a kind, drawn or not, in preorder.
std::vector<const ui::ResolvedNode*> resolvedNodesOfKind(const ui::ResolvedNode& root,
                                                         std::string_view kind);
// Every drawn text as shown (after truncation), in preorder.
std::vector<std::string> shownTexts(const layout::LaidOutNode& root);
// The tree as indented lines of kind, frame and text, for failure messages.
std::string describe(const layout::LaidOutNode& root);

foundation::RGBA sRGB(int red, int green, int blue, double alpha = 1.0);

}  // namespace toval::views_test
