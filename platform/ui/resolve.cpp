/*
 * Walks a view tree depth first and builds the resolved tree from it. Record bodies are computed
 * on the way, environment writes are passed down as copies, and layout modifiers become nodes with
 * one child. Modifiers without a node of their own either change the environment, annotate the
 * node their content resolved to, or claim a value for the host. Claims gather in the Resolver
 * during the walk, so its finish step may run only after the whole tree is resolved.
 */
#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "platform/foundation/broken_invariant.hpp"
#include "platform/ui/resolved_view.hpp"
#include "platform/ui/string_table.hpp"
#include "platform/ui/timer_text.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {
namespace {

// Merges several lambdas into one visitor, so that std::visit picks the lambda by the
// alternative's type and fails to compile if one is not handled.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Real trees are a few dozen levels deep; this many means a body that contains itself.
constexpr int maximumDepth = 1000;

// What the host reads rather than draws. Where several views set one, the outermost wins (the
// least deep), and among equally deep ones the first in tree order: inner ones resolve first, so a
// later claim replaces an earlier one only when it is strictly less deep.
template <class T>
struct Claim {
  T value;
  int depth;
};

template <class T>
void claim(std::optional<Claim<T>>& slot, T value, int depth) {
  // With claims at depths 5, 3 and 3 arriving in that order, the second replaces the first and the
  // third is dropped.
  if (!slot || depth < slot->depth) slot = Claim<T>{std::move(value), depth};
}

// The result is a colour or a gradient, never a hierarchical level: an inherited `secondary` comes
// out as the primary colour at 0.6 opacity.
ShapeStyle foregroundInForce(const EnvironmentValues& env) {
  return concreteStyle(env.foregroundStyle.value_or(Color::primary()), std::nullopt);
}

// A hierarchical style is first derived from the inherited foreground, which leaves only a colour
// or a gradient; the std::get below relies on that.
ResolvedStyle resolveStyle(const ShapeStyle& style, const EnvironmentValues& env) {
  const ShapeStyle concrete = concreteStyle(style, env.foregroundStyle);
  if (const auto* color = std::get_if<Color>(&concrete)) return color->resolve(env.colorScheme);
  const auto& linear = std::get<LinearGradient>(concrete);
  ResolvedGradient gradient{{}, linear.startPoint, linear.endPoint};
  for (const auto& stop : linear.gradient.stops()) {
    gradient.stops.push_back({stop.color.resolve(env.colorScheme), stop.location});
  }
  return gradient;
}

// Text is drawn in one colour: a gradient foreground lends it its first stop.
Color textColorOf(const ShapeStyle& style) {
  if (const auto* color = std::get_if<Color>(&style)) return *color;
  const auto& stops = std::get<LinearGradient>(style).gradient.stops();
  return stops.empty() ? Color::primary() : stops.front().color;
}

// A timer's string is fixed at env.now, so the same view and environment give the same text
// whenever the resolver runs.
std::string textString(const Text::Content& content, const EnvironmentValues& env) {
  return std::visit(
      Overloaded{
          [&](const LocalizedStringKey& key) { return localized(key, env.stringTable.get()); },
          [](const Text::Verbatim& verbatim) { return verbatim.string; },
          [&](const Text::Timer& timer) { return timerText(timer, env.now); },
      },
      content);
}

// The text's own font and colour win over inherited ones, whereas bold and monospaced digits apply
// if either side asks for them. Line limit, scale factor and alignment come from the environment
// alone.
ResolvedText resolveText(const TextNode& text, const EnvironmentValues& env) {
  const Font font = text.font ? *text.font : env.font.value_or(Font::body());
  const Color color =
      text.foregroundColor ? *text.foregroundColor : textColorOf(foregroundInForce(env));
  ResolvedText resolved;
  resolved.string = textString(text.content, env);
  resolved.font = resolve(font, env.dynamicTypeSize, text.bold || env.isBold);
  resolved.monospacedDigit = text.monospacedDigit || env.monospacedDigit;
  resolved.color = color.resolve(env.colorScheme);
  resolved.lineLimit = env.lineLimit;
  resolved.minimumScaleFactor = env.minimumScaleFactor;
  resolved.alignment = env.multilineTextAlignment;
  if (const auto* timer = std::get_if<Text::Timer>(&text.content)) resolved.timer = *timer;
  if (const auto* key = std::get_if<LocalizedStringKey>(&text.content)) resolved.key = *key;
  return resolved;
}

class Resolver {
 public:
  // Every descent passes through here, so depth_ equals the level of the node being resolved. It
  // is back at a modifier's own level once the modifier's content has returned, and claims depend
  // on that. Type-erased views and records count as levels although they add no node.
  ResolvedNode resolve(const View& view, const EnvironmentValues& env) {
    if (++depth_ > maximumDepth) {
      foundation::brokenInvariant(
          "the view tree is more than 1000 levels deep; does a body return a view that contains "
          "the record itself?");
    }
    ResolvedNode node = std::visit([&](const auto& content) { return resolveNode(content, env); },
                                   view.node().content);
    --depth_;
    return node;
  }

  // Moves the claimed values out, hence the rvalue qualifier: the resolver is spent afterwards.
  ResolvedView finish(ResolvedNode root) && {
    ResolvedView view;
    view.root = std::move(root);
    if (widgetURL_) view.widgetURL = std::move(widgetURL_->value);
    if (containerBackground_) view.containerBackground = std::move(containerBackground_->value);
    for (const HostValueKey key : hostValueKeys) {
      // The key's enum value is the slot index, so the keys must be numbered from 0 without gaps,
      // below the length of hostValueKeys.
      if (const auto& claimed = hostValues_[static_cast<std::size_t>(key)])
        view.hostValues[key] = claimed->value;
    }
    return view;
  }

 private:
  // Every node is created here, directly or through wrapping, so each one records the layout
  // direction in force at its place in the tree.
  static ResolvedNode leaf(ResolvedNode::Payload payload, const EnvironmentValues& env) {
    ResolvedNode node;
    node.payload = std::move(payload);
    node.layoutDirection = env.layoutDirection;
    return node;
  }

  ResolvedNode wrapping(ResolvedNode::Payload payload, const View& content,
                        const EnvironmentValues& env) {
    ResolvedNode node = leaf(std::move(payload), env);
    node.children.push_back(resolve(content, env));
    return node;
  }

  ResolvedNode resolveNode(const StackNode& stack, const EnvironmentValues& env) {
    // Children of a depth stack lie over one another, so any spacing given is ignored; the other
    // axes fall back to the default of 8 when none is given.
    const double spacing =
        stack.axis == StackAxis::depth ? 0.0 : stack.spacing.value_or(defaultStackSpacing);
    ResolvedNode node = leaf(ResolvedStack{stack.axis, stack.alignment, spacing}, env);
    node.children.reserve(stack.children.size());
    for (const View& child : stack.children) node.children.push_back(resolve(child, env));
    return node;
  }

  ResolvedNode resolveNode(const SpacerNode& spacer, const EnvironmentValues& env) {
    return leaf(ResolvedSpacer{spacer.minLength.value_or(defaultSpacerMinLength)}, env);
  }

  ResolvedNode resolveNode(const DividerNode&, const EnvironmentValues& env) {
    return leaf(ResolvedDivider{Color(UIColor::separatorColor()).resolve(env.colorScheme)}, env);
  }

  // All candidates are resolved and kept as children in their given order, since choosing one
  // needs sizes that are not known at this stage.
  ResolvedNode resolveNode(const ViewThatFitsNode& fits, const EnvironmentValues& env) {
    ResolvedNode node = leaf(ResolvedViewThatFits{fits.axes}, env);
    node.children.reserve(fits.candidates.size());
    for (const View& candidate : fits.candidates) node.children.push_back(resolve(candidate, env));
    return node;
  }

  // A shape without its own fill takes the foreground in force.
  ResolvedNode resolveNode(const CircleNode& circle, const EnvironmentValues& env) {
    return leaf(ResolvedCircle{resolveStyle(circle.fill.value_or(foregroundInForce(env)), env)},
                env);
  }

  ResolvedNode resolveNode(const RectangleNode& rectangle, const EnvironmentValues& env) {
    return leaf(
        ResolvedRectangle{resolveStyle(rectangle.fill.value_or(foregroundInForce(env)), env)}, env);
  }

  ResolvedNode resolveNode(const TextNode& text, const EnvironmentValues& env) {
    return leaf(resolveText(text, env), env);
  }

  // Leaves no trace in the resolved tree: the content's node takes this one's place.
  ResolvedNode resolveNode(const AnyViewNode& any, const EnvironmentValues& env) {
    return resolve(any.content, env);
  }

  // The scope covers only the call to body(), where the record's environment fields are read. It
  // ends before the returned view is resolved; records nested in that view open scopes of their
  // own, with whatever environment has been passed down to them.
  ResolvedNode resolveNode(const RecordNode& record, const EnvironmentValues& env) {
    View body = [&] {
      const detail::EnvironmentScope scope(env);
      return record.body();
    }();
    return resolve(body, env);
  }

  // Modifiers that affect layout or drawing wrap the content in a new node; the others return the
  // content's node itself, so an accessibility label around a padding lands on the Padding node.
  ResolvedNode resolveNode(const ModifiedNode& modified, const EnvironmentValues& env) {
    const View& content = modified.content;
    return std::visit(
        Overloaded{
            [&](const FrameModifier& frame) {
              return wrapping(ResolvedFrame{frame.width, frame.height, frame.alignment}, content,
                              env);
            },
            [&](const FlexibleFrameModifier& frame) {
              return wrapping(ResolvedFlexibleFrame{frame.frame}, content, env);
            },
            [&](const PaddingModifier& padding) {
              return wrapping(ResolvedPadding{padding.insets}, content, env);
            },
            [&](const BackgroundModifier& background) {
              return wrapping(ResolvedBackground{resolveStyle(background.style, env),
                                                 background.ignoresSafeAreaEdges},
                              content, env);
            },
            [&](const EnvironmentModifier& write) {
              // The write goes to a copy, so siblings and ancestors keep their values. Inner
              // modifiers write later, on top of outer ones, so for the same value the write
              // nearest the content wins.
              EnvironmentValues written = env;
              write.write(written);
              return resolve(content, written);
            },
            [&](const AccessibilityLabelModifier& label) {
              ResolvedNode node = resolve(content, env);
              // Set after the content is resolved, so of several labels that reach the same node
              // the outermost stays.
              node.accessibility.label = localized(label.label, env.stringTable.get());
              return node;
            },
            [&](const AccessibilityHiddenModifier& hidden) {
              ResolvedNode node = resolve(content, env);
              // Hiding accumulates: an outer modifier passing false cannot reveal what an inner
              // one hid.
              node.accessibility.hidden = node.accessibility.hidden || hidden.hidden;
              return node;
            },
            [&](const AccessibilityElementModifier& element) {
              ResolvedNode node = resolve(content, env);
              node.accessibility.element = element.children;
              return node;
            },
            [&](const WidgetURLModifier& url) {
              ResolvedNode node = resolve(content, env);
              // The claimed value is itself optional, so an outer modifier with no URL still beats
              // an inner one that has a URL, and the view ends up with none.
              claim(widgetURL_, url.url, depth_);
              return node;
            },
            [&](const ContainerBackgroundModifier& background) {
              ResolvedNode node = resolve(content, env);
              // Its own tree: ids count from 0 again, and what it hands the host is dropped.
              Resolver inner;
              // The background sees the environment at this modifier, including writes made
              // further out but none made inside the content.
              auto backgroundRoot =
                  std::make_shared<ResolvedNode>(inner.resolve(background.content, env));
              // Numbering has to come before the claim, which stores the tree as const.
              numberPreorder(*backgroundRoot);
              claim(containerBackground_,
                    ResolvedContainerBackground{background.alignment, std::move(backgroundRoot)},
                    depth_);
              return node;
            },
            [&](const HostValueModifier& host) {
              ResolvedNode node = resolve(content, env);
              // The colour is resolved here because the scheme may differ between the places that
              // set a value; the host receives plain RGBA.
              claim(hostValues_[static_cast<std::size_t>(host.value.key)],
                    host.value.color.resolve(env.colorScheme), depth_);
              return node;
            },
        },
        modified.modifier);
  }

 public:
  // Gives a parent its id before its children: for a root with children A and B, where A has one
  // child, the root gets 0, A 1, A's child 2 and B 3. The lambda receives itself as `self` because
  // it cannot call itself by name.
  static void numberPreorder(ResolvedNode& root) {
    int next = 0;
    const auto number = [&next](auto& self, ResolvedNode& node) -> void {
      node.id = next++;
      for (ResolvedNode& child : node.children) self(self, child);
    };
    number(number, root);
  }

 private:
  int depth_ = 0;
  std::optional<Claim<std::optional<foundation::URL>>> widgetURL_;
  std::optional<Claim<ResolvedContainerBackground>> containerBackground_;
  std::array<std::optional<Claim<foundation::RGBA>>, std::size(hostValueKeys)> hostValues_;
};

}  // namespace

// Ids are assigned once the tree is complete, when each node has its final place.
ResolvedView resolve(const View& view, const EnvironmentValues& environment) {
  Resolver resolver;
  ResolvedNode root = resolver.resolve(view, environment);
  Resolver::numberPreorder(root);
  return std::move(resolver).finish(std::move(root));
}

// Returns a reference to the field, so that one loop over hostValueKeys can serve all of them. A
// new key needs a field and a case here, otherwise looking it up ends in the broken invariant.
const std::optional<foundation::RGBA>& HostValues::operator[](HostValueKey key) const {
  switch (key) {
    case HostValueKey::activityBackgroundTint:
      return activityBackgroundTint;
    case HostValueKey::activitySystemActionForegroundColor:
      return activitySystemActionForegroundColor;
  }
  foundation::brokenInvariant("a host value key with no field");
}

std::optional<foundation::RGBA>& HostValues::operator[](HostValueKey key) {
  // Reuses the const lookup; casting const away is valid because *this is not const in this
  // overload.
  return const_cast<std::optional<foundation::RGBA>&>(std::as_const(*this)[key]);
}

// Values already set are kept, so the object it is called on takes precedence over `other`.
void HostValues::fillFrom(const HostValues& other) {
  for (const HostValueKey key : hostValueKeys) {
    if (!(*this)[key]) (*this)[key] = other[key];
  }
}

// Stacks share one payload type and are told apart by axis; the other names follow from the type
// alone.
std::string_view ResolvedNode::kindName() const {
  return std::visit(
      Overloaded{
          [](const ResolvedStack& stack) -> std::string_view {
            switch (stack.axis) {
              case StackAxis::horizontal:
                return "HStack";
              case StackAxis::vertical:
                return "VStack";
              case StackAxis::depth:
                return "ZStack";
            }
            return "Stack";
          },
          [](const ResolvedSpacer&) -> std::string_view { return "Spacer"; },
          [](const ResolvedDivider&) -> std::string_view { return "Divider"; },
          [](const ResolvedViewThatFits&) -> std::string_view { return "ViewThatFits"; },
          [](const ResolvedText&) -> std::string_view { return "Text"; },
          [](const ResolvedCircle&) -> std::string_view { return "Circle"; },
          [](const ResolvedRectangle&) -> std::string_view { return "Rectangle"; },
          [](const ResolvedFrame&) -> std::string_view { return "Frame"; },
          [](const ResolvedFlexibleFrame&) -> std::string_view { return "FlexibleFrame"; },
          [](const ResolvedPadding&) -> std::string_view { return "Padding"; },
          [](const ResolvedBackground&) -> std::string_view { return "Background"; },
      },
      payload);
}

}  // namespace ui
