/*
 * Resolves small view trees under chosen environments and checks the concrete results: colours,
 * fonts, strings, insets, node ids and the values meant for the host. Each test builds a View,
 * calls resolve with an EnvironmentValues, and reads payloads with std::get or, for a text,
 * through textOf. View modifiers nest, so the one written last in a chain is the outermost, and
 * many expectations hinge on that order. textOf keeps its tree in storage shared between calls, so
 * a test must be done with one result, or have copied it, before asking for the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/resolved_view.hpp"
#include "platform/ui/string_table.hpp"

namespace ui {
namespace {

using foundation::RGBA;

// Sets the scheme and leaves the other values at their defaults.
EnvironmentValues inScheme(ColorScheme scheme) {
  EnvironmentValues env;
  env.colorScheme = scheme;
  return env;
}

// The first node in preorder whose payload is a T.
template <class T>
const ResolvedNode* first(const ResolvedNode& node) {
  // The pointer returned leads into the tree that was passed in, so that tree must outlive it. A
  // node is tested before its children, which makes an outer match win over one deeper down.
  if (std::holds_alternative<T>(node.payload)) return &node;
  for (const auto& child : node.children) {
    if (const auto* found = first<T>(child)) return found;
  }
  return nullptr;
}

// Returns the first payload of type T in preorder; it does not check that there is no second one.
template <class T>
const T& onlyPayload(const ResolvedView& view) {
  const ResolvedNode* node = first<T>(view.root);
  // EXPECT_NE records a failure but lets the function go on, so the missing node still has to be
  // handled below.
  EXPECT_NE(node, nullptr);
  // The fallback is static because the function returns a reference, which must stay valid after
  // the call.
  static const T none{};
  return node ? std::get<T>(node->payload) : none;
}

const ResolvedText& textOf(const View& view, const EnvironmentValues& env = {}) {
  // Keeps the resolved tree alive after the function returns, since the result refers into it. The
  // next call on the same thread replaces the tree, so a caller that needs two results at once has
  // to copy the first.
  static thread_local ResolvedView kept;
  kept = resolve(view, env);
  return onlyPayload<ResolvedText>(kept);
}

// Compares with a small tolerance because alphas are products such as 0.6 × 0.6, which need not
// equal the literal 0.36 to the last bit.
void expectNear(const RGBA& got, const RGBA& expected, const std::string& name) {
  EXPECT_NEAR(got.red, expected.red, 1e-12) << name;
  EXPECT_NEAR(got.green, expected.green, 1e-12) << name;
  EXPECT_NEAR(got.blue, expected.blue, 1e-12) << name;
  EXPECT_NEAR(got.alpha, expected.alpha, 1e-12) << name;
}

const Color red(Color::RGBColorSpace::sRGB, 1, 0, 0);
const Color blue(Color::RGBColorSpace::sRGB, 0, 0, 1);

TEST(ResolveTest, TextColourFollowsTheForegroundInForce) {
  const auto secondary = HierarchicalShapeStyle::secondary;
  const LinearGradient redToBlue{Gradient(std::vector<Color>{red, blue}), UnitPoint::leading,
                                 UnitPoint::trailing};
  struct Case {
    std::string name;
    View view;
    ColorScheme scheme;
    RGBA expected;
  };
  // A hierarchical level takes its colour from the foreground outside it. With secondary written
  // first and red after it, red is the outer one, so the text is red at 1 × 0.6. The other way
  // round, red is nearest the text and replaces the level altogether. Two nested secondary levels
  // multiply to 0.36. A level put straight into the environment has no colour to derive from, so
  // it starts from primary: white at 0.18 in the dark. A text has a single colour, so a gradient
  // gives it that of its first stop.
  const std::vector<Case> cases = {
      {"default is primary, light", Text("x"), ColorScheme::light, {0, 0, 0, 1}},
      {"default is primary, dark", Text("x"), ColorScheme::dark, {1, 1, 1, 1}},
      {"subtree foreground", Text("x").foregroundStyle(red), ColorScheme::light, {1, 0, 0, 1}},
      {"inner foreground wins",
       Text("x").foregroundStyle(blue).foregroundStyle(red),
       ColorScheme::light,
       {0, 0, 1, 1}},
      {"the text's own colour wins",
       Text("x").foregroundColor(blue).foregroundStyle(red),
       ColorScheme::light,
       {0, 0, 1, 1}},
      {"secondary of the default, light",
       Text("x").foregroundStyle(secondary),
       ColorScheme::light,
       {0, 0, 0, 0.6}},
      {"secondary of the default, dark",
       Text("x").foregroundStyle(secondary),
       ColorScheme::dark,
       {1, 1, 1, 0.6}},
      {"secondary of the colour written before it",
       Text("x").foregroundStyle(secondary).foregroundStyle(red),
       ColorScheme::light,
       {1, 0, 0, 0.6}},
      {"a colour written inside a level replaces it",
       Text("x").foregroundStyle(red).foregroundStyle(secondary),
       ColorScheme::dark,
       {1, 0, 0, 1}},
      {"levels compound",
       Text("x").foregroundStyle(secondary).foregroundStyle(secondary),
       ColorScheme::light,
       {0, 0, 0, 0.36}},
      {"tertiary",
       Text("x").foregroundStyle(HierarchicalShapeStyle::tertiary),
       ColorScheme::light,
       {0, 0, 0, 0.3}},
      {"a level written as a raw environment value derives from primary",
       Text("x").environment(&EnvironmentValues::foregroundStyle,
                             std::optional<ShapeStyle>(HierarchicalShapeStyle::quaternary)),
       ColorScheme::dark,
       {1, 1, 1, 0.18}},
      {"a gradient lends its first stop",
       Text("x").foregroundStyle(redToBlue),
       ColorScheme::light,
       {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    expectNear(textOf(c.view, inScheme(c.scheme)).color, c.expected, c.name);
  }
}

TEST(ResolveTest, HierarchicalSecondaryDiffersFromColorSecondaryInBothSchemes) {
  for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
    // Takes a copy of the colour, because the textOf call that follows replaces the tree it came
    // from.
    const RGBA hierarchical =
        textOf(Text("x").foregroundStyle(HierarchicalShapeStyle::secondary), inScheme(scheme))
            .color;
    const RGBA secondary =
        textOf(Text("x").foregroundStyle(Color::secondary()), inScheme(scheme)).color;
    EXPECT_EQ(secondary, Color::secondary().resolve(scheme));
    // The alpha is 0.6 on both sides, so the difference lies in the channels: the level derives
    // from primary, pure black or white, while Color::secondary has a tint of its own in each
    // scheme.
    EXPECT_NE(hierarchical, secondary) << (scheme == ColorScheme::dark ? "dark" : "light");
  }
}

TEST(ResolveTest, TextAttributesComeFromTheTextThenTheEnvironment) {
  EnvironmentValues env;
  // A size other than the default shows that the environment reaches the font: caption is 12
  // points at large but 16 here.
  env.dynamicTypeSize = DynamicTypeSize::xxLarge;

  // Stored by value, as the later calls of textOf would overwrite what a reference points to.
  const ResolvedText plain = textOf(Text("x"), env);
  // A text without any modifier falls back to body at the environment's text size.
  EXPECT_EQ(plain.font, resolve(Font::body(), DynamicTypeSize::xxLarge, false));
  EXPECT_EQ(plain.lineLimit, std::nullopt);
  EXPECT_EQ(plain.minimumScaleFactor, 1.0);
  EXPECT_EQ(plain.alignment, TextAlignment::leading);
  EXPECT_FALSE(plain.monospacedDigit);

  const ResolvedText inherited = textOf(Text("x")
                                            .font(std::nullopt)
                                            .lineLimit(1)
                                            .minimumScaleFactor(0.6)
                                            .multilineTextAlignment(TextAlignment::center)
                                            .monospacedDigit()
                                            .bold()
                                            .font(Font::caption().weight(Font::Weight::semibold)),
                                        env);
  // font(std::nullopt) gives the text no font of its own, so the caption written last applies. At
  // xxLarge it has 16 points and a line height of 16 × 16 / 12 = 21.3, rounded to 21. bold() then
  // raises its semibold to bold.
  EXPECT_EQ(inherited.font, (ResolvedFont{16, Font::Weight::bold, Font::Design::standard, 21}));
  EXPECT_EQ(inherited.lineLimit, 1);
  EXPECT_EQ(inherited.minimumScaleFactor, 0.6);
  EXPECT_EQ(inherited.alignment, TextAlignment::center);
  EXPECT_TRUE(inherited.monospacedDigit);

  // The text's own font wins over the subtree's; its own bold adds to it.
  const ResolvedText own = textOf(
      View(Text("x").font(Font::system(11)).bold().monospacedDigit()).font(Font::largeTitle()),
      env);
  // The fixed 11 points ignore both xxLarge and the largeTitle around the text. Wrapping the text
  // in a View first is what makes the outer font() apply to the subtree and not to the text
  // itself.
  EXPECT_EQ(own.font, (ResolvedFont{11, Font::Weight::bold, Font::Design::standard, 13}));
  EXPECT_TRUE(own.monospacedDigit);

  // bold(false) inside bold() turns it off again for the subtree.
  EXPECT_EQ(textOf(View(Text("x")).bold(false).bold(), env).font.weight, Font::Weight::regular);
}

TEST(ResolveTest, TextContentIsLookedUpFormattedOrTimed) {
  EnvironmentValues env;
  env.stringTable = std::make_shared<const StringTable>(
      std::map<std::string, std::string>{{"hello", "مرحبا"}, {"since %@", "منذ %@"}});
  // The timer case starts its range at 1000, so 75 seconds have passed, which reads 1:15. Setting
  // now here keeps the result independent of the real clock.
  env.now = foundation::Date(1000 + 75);
  struct Case {
    std::string name;
    View view;
    std::string expected;
  };
  // A formatted key is looked up with %@ where the argument goes, here "since %@", and the
  // argument is put into the translation afterwards. Verbatim text skips the table even though
  // "hello" has an entry.
  const std::vector<Case> cases = {
      {"entry found", Text("hello"), "مرحبا"},
      {"no entry shows the literal", Text("bye"), "bye"},
      {"formatted key", Text(LocalizedStringKey::formatted("since ", "08:02")), "منذ 08:02"},
      {"verbatim is not looked up", Text::verbatim("hello"), "hello"},
      {"timer at the host's now",
       Text(foundation::ClosedDateRange{foundation::Date(1000), foundation::Date(5000)},
            std::nullopt, false, true),
       "1:15"},
  };
  for (const auto& c : cases) EXPECT_EQ(textOf(c.view, env).string, c.expected) << c.name;
}

TEST(ResolveTest, ShapesAndBackgroundsResolveTheirStyles) {
  const EnvironmentValues dark = inScheme(ColorScheme::dark);
  const ResolvedView view = resolve(
      VStack(VStackOptions{}, Circle(), Circle().fill(HierarchicalShapeStyle::secondary), Divider(),
             Rectangle().fill(red), View(Color(UIColor::systemBackgroundColor())),
             Text("x").background(HierarchicalShapeStyle::secondary, EdgeSet::vertical))
          .foregroundStyle(blue),
      dark);
  // Refers into view, which stays alive to the end of the test, unlike the temporary tree used for
  // the gradient further down.
  const auto& children = view.root.children;
  // Stops the test if the count is wrong, because the lines below index the children by position.
  ASSERT_EQ(children.size(), 6u);
  // A shape without a fill takes the foreground in force, here the blue written around the stack.
  EXPECT_EQ(std::get<ResolvedCircle>(children[0].payload).fill, ResolvedStyle(RGBA{0, 0, 1, 1}));
  // The level derives from that same blue, so the fill is blue at 0.6.
  EXPECT_EQ(std::get<ResolvedCircle>(children[1].payload).fill, ResolvedStyle(RGBA{0, 0, 1, 0.6}));
  // The divider does not follow the foreground: it takes the separator colour for the scheme.
  EXPECT_EQ(std::get<ResolvedDivider>(children[2].payload).color,
            Color(UIColor::separatorColor()).resolve(ColorScheme::dark));
  EXPECT_EQ(std::get<ResolvedRectangle>(children[3].payload).fill, ResolvedStyle(RGBA{1, 0, 0, 1}));
  // A Color used as a view becomes a rectangle filled with it; the system background is black in
  // the dark.
  EXPECT_EQ(std::get<ResolvedRectangle>(children[4].payload).fill, ResolvedStyle(RGBA{0, 0, 0, 1}));
  const auto& background = std::get<ResolvedBackground>(children[5].payload);
  EXPECT_EQ(background.style, ResolvedStyle(RGBA{0, 0, 1, 0.6}));
  EXPECT_EQ(background.ignoresSafeAreaEdges, EdgeSet::vertical);
  // The background is a node of its own that wraps the view it was applied to, so the text is its
  // only child.
  ASSERT_EQ(children[5].children.size(), 1u);
  EXPECT_EQ(children[5].children[0].kindName(), "Text");

  const LinearGradient gradient{Gradient(std::vector<Color>{Color::primary(), red}),
                                UnitPoint::topLeading, UnitPoint::bottomTrailing};
  const auto fill =
      std::get<ResolvedCircle>(resolve(Circle().fill(gradient), dark).root.payload).fill;
  // Each stop is resolved for the scheme as well, so primary becomes white here, while the
  // locations 0 and 1 and the two end points carry over.
  EXPECT_EQ(fill, ResolvedStyle(ResolvedGradient{{{RGBA{1, 1, 1, 1}, 0}, {RGBA{1, 0, 0, 1}, 1}},
                                                 UnitPoint::topLeading,
                                                 UnitPoint::bottomTrailing}));
}

TEST(ResolveTest, PaddingFillsOnlyTheNamedEdges) {
  using foundation::EdgeInsets;
  struct Case {
    std::string name;
    EdgeSet edges;
    EdgeInsets expected;
  };
  // The insets are in the order top, leading, bottom, trailing. Edge sets combine as flags, so top
  // | trailing with a length of 5 gives {5, 0, 0, 5}, and edges that are not named stay at 0.
  const std::vector<Case> cases = {
      {"all", EdgeSet::all, {5, 5, 5, 5}},
      {"none", EdgeSet::none, {0, 0, 0, 0}},
      {"top", EdgeSet::top, {5, 0, 0, 0}},
      {"leading", EdgeSet::leading, {0, 5, 0, 0}},
      {"bottom", EdgeSet::bottom, {0, 0, 5, 0}},
      {"trailing", EdgeSet::trailing, {0, 0, 0, 5}},
      {"horizontal", EdgeSet::horizontal, {0, 5, 0, 5}},
      {"vertical", EdgeSet::vertical, {5, 0, 5, 0}},
      {"top and trailing", EdgeSet::top | EdgeSet::trailing, {5, 0, 0, 5}},
  };
  for (const auto& c : cases) {
    const ResolvedView view = resolve(Text("x").padding(c.edges, 5), {});
    EXPECT_EQ(std::get<ResolvedPadding>(view.root.payload).insets, c.expected) << c.name;
  }
  // Padding given just a length applies it to all four edges.
  EXPECT_EQ(std::get<ResolvedPadding>(resolve(Text("x").padding(12), {}).root.payload).insets,
            (EdgeInsets{12, 12, 12, 12}));
}

TEST(ResolveTest, TreeShapeIdsDirectionAndDefaults) {
  // Mixes nodes that appear in the result with wrappers that do not. AnyView and environment()
  // leave no node behind, while each frame adds one above its content.
  const View tree = ZStack(
      ZStackOptions{.alignment = Alignment::topTrailing},
      AnyView(HStack(HStackOptions{.alignment = VerticalAlignment::bottom}, Text("a"), Spacer(),
                     Spacer(0))
                  .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading})
                  .environment(&EnvironmentValues::layoutDirection, LayoutDirection::rightToLeft)),
      VStack(VStackOptions{.alignment = HorizontalAlignment::trailing, .spacing = 3},
             Text("b").frame(20, std::nullopt)),
      ViewThatFits(AxisSet::horizontal, Text("long"), Text("short")));
  const ResolvedView view = resolve(tree, {});

  // Preorder: kind, id, direction.
  std::vector<std::string> seen;
  // A std::function is used because the lambda has to call itself, which it could not do by name
  // if declared with auto.
  const std::function<void(const ResolvedNode&)> walk = [&](const ResolvedNode& node) {
    seen.push_back(std::string(node.kindName()) + "#" + std::to_string(node.id) +
                   (node.layoutDirection == LayoutDirection::rightToLeft ? " rtl" : ""));
    for (const auto& child : node.children) walk(child);
  };
  walk(view.root);
  // Ids count up from 0 in preorder without gaps, and both candidates of the ViewThatFits get one,
  // since no layout has chosen between them yet. The right-to-left write covers the frame and
  // everything in it, ids 1 to 5, and ends there: the next sibling, VStack#6, is left-to-right
  // again.
  EXPECT_EQ(seen, (std::vector<std::string>{"ZStack#0", "FlexibleFrame#1 rtl", "HStack#2 rtl",
                                            "Text#3 rtl", "Spacer#4 rtl", "Spacer#5 rtl",
                                            "VStack#6", "Frame#7", "Text#8", "ViewThatFits#9",
                                            "Text#10", "Text#11"}));

  const auto& zstack = std::get<ResolvedStack>(view.root.payload);
  EXPECT_EQ(zstack.alignment, Alignment::topTrailing);
  EXPECT_EQ(zstack.spacing, 0);
  // The first child of the root is the flexible frame, so the row is one level further down.
  const auto& row = view.root.children[0].children[0];
  // No spacing was given for the row, so it gets the default, whereas the column below keeps its
  // explicit 3.
  EXPECT_EQ(std::get<ResolvedStack>(row.payload).spacing, defaultStackSpacing);
  EXPECT_EQ(std::get<ResolvedStack>(row.payload).alignment.vertical, VerticalAlignment::bottom);
  EXPECT_EQ(std::get<ResolvedSpacer>(row.children[1].payload).minLength, defaultSpacerMinLength);
  // An explicit 0 is kept and not taken as "not given", which would lead to the default length.
  EXPECT_EQ(std::get<ResolvedSpacer>(row.children[2].payload).minLength, 0);
  const auto& column = view.root.children[1];
  EXPECT_EQ(std::get<ResolvedStack>(column.payload).spacing, 3);
  EXPECT_EQ(std::get<ResolvedStack>(column.payload).alignment.horizontal,
            HorizontalAlignment::trailing);
  const auto& frame = std::get<ResolvedFrame>(column.children[0].payload);
  EXPECT_EQ(frame.width, 20);
  // A dimension that is not given stays nullopt, distinct from a height of 0.
  EXPECT_EQ(frame.height, std::nullopt);
  const auto& flexible = std::get<ResolvedFlexibleFrame>(view.root.children[0].payload);
  EXPECT_EQ(flexible.frame.maxWidth, infinity);
  EXPECT_EQ(flexible.frame.alignment, Alignment::leading);
}

TEST(ResolveTest, HostValuesGoToTheResolvedView) {
  const auto url = [](const char* text) { return foundation::URL::fromString(text); };
  struct Case {
    std::string name;
    View view;
    std::optional<foundation::URL> expected;
  };
  // The URL closest to the root wins, whatever the order of the siblings. In the fourth case
  // "deep" comes first but lies below a padding node, so "shallow" is nearer. When two are equally
  // deep, the first in tree order is taken.
  const std::vector<Case> cases = {
      {"none", Text("x"), std::nullopt},
      {"one", Text("x").widgetURL(url("toval://a")), url("toval://a")},
      {"the outermost wins",
       Text("x").widgetURL(url("toval://inner")).widgetURL(url("toval://outer")),
       url("toval://outer")},
      {"an outer one over a deeper sibling",
       HStack(HStackOptions{}, Text("x").widgetURL(url("toval://deep")).padding(1),
              Text("y").widgetURL(url("toval://shallow"))),
       url("toval://shallow")},
      {"equally deep siblings: the first",
       HStack(HStackOptions{}, Text("x").widgetURL(url("toval://first")),
              Text("y").widgetURL(url("toval://second"))),
       url("toval://first")},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.view, {}).widgetURL, c.expected) << c.name;

  // The outermost of two values for one field wins; each field keeps its own.
  const ResolvedView hosted = resolve(
      Text("x")
          .hostValue({HostValueKey::activityBackgroundTint, Color::primary()})
          .hostValue({HostValueKey::activityBackgroundTint, red})
          .hostValue({HostValueKey::activitySystemActionForegroundColor, Color::secondary()}),
      inScheme(ColorScheme::dark));
  // Red was written after primary and is therefore the outer value. Host colours are resolved to
  // RGBA with the scheme in force, so secondary appears in its dark form.
  EXPECT_EQ(hosted.hostValues, (HostValues{.activityBackgroundTint = RGBA{1, 0, 0, 1},
                                           .activitySystemActionForegroundColor =
                                               Color::secondary().resolve(ColorScheme::dark)}));
  EXPECT_EQ(resolve(Text("x"), {}).hostValues, HostValues{});
  // hostValue adds no node of its own, so the text is still the root.
  EXPECT_EQ(hosted.root.kindName(), "Text");
}

TEST(ResolveTest, ContainerBackgroundIsItsOwnTreeInTheEnvironmentInForce) {
  const View content =
      HStack(HStackOptions{}, Text("x"))
          .containerBackground(ContainerBackgroundPlacement::widget, Alignment::bottom,
                               Color(UIColor::systemBackgroundColor()).opacity(0.5))
          .environment(&EnvironmentValues::colorScheme, ColorScheme::dark);
  // The host is light, but the environment write lies outside the containerBackground modifier, so
  // the background is resolved as dark: black at 0.5, where a light one would be white.
  const ResolvedView view = resolve(content, inScheme(ColorScheme::light));
  EXPECT_EQ(view.root.kindName(), "HStack");
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(view.containerBackground.has_value());
  EXPECT_EQ(view.containerBackground->alignment, Alignment::bottom);
  const ResolvedNode& background = *view.containerBackground->content;
  // The background is numbered on its own, starting again from 0, so an id is unique within one
  // tree and not across both.
  EXPECT_EQ(background.id, 0);
  EXPECT_EQ(std::get<ResolvedRectangle>(background.payload).fill,
            ResolvedStyle(RGBA{0, 0, 0, 0.5}));
  EXPECT_FALSE(resolve(Text("x"), {}).containerBackground.has_value());
}

// A body that returns a view holding the record itself never ends.
struct Forever {
  // Each level wraps another Forever in a stack, so computing bodies would go on without end
  // unless resolve limits the depth.
  View body() const { return VStack(VStackOptions{}, Forever{}); }
};

TEST(ResolveTest, ASelfContainingBodyIsReportedNotAStackOverflow) {
  // The message matters here: running out of stack would kill the child process too, but without
  // this text, so the match proves that the depth limit was what stopped it.
  EXPECT_DEATH(resolve(Forever{}, {}), "more than 1000 levels deep");
}

}  // namespace
}  // namespace ui
