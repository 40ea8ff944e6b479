/*
 * Turns a variant's key into the world it is drawn in, its drawing, and its description in words.
 * The constructor settles what variants share: the grids, a base world with one instant and zone,
 * the stores and state records, and one string table per locale. After that the const methods work
 * from the key. position() decodes a key into a place on one axis, worldOf() overlays those places
 * on a copy of the base world, and draw() and inputOf() both start from worldOf(), so the printed
 * input describes the world that was drawn.
 */
#include "workbench/audit/audit_space.hpp"

#include <algorithm>

#include "platform/foundation/clock.hpp"
#include "platform/foundation/world_scope.hpp"
#include "platform/host/bundle_widgets.hpp"
#include "platform/ui/resolved_view.hpp"
#include "workbench/audit/pseudo_locale.hpp"

namespace host {
namespace {

// Walks the tree depth first. Texts without a key are passed over, and a key used twice is
// collected twice.
void collectKeys(const ui::ResolvedNode& node, std::vector<ui::LocalizedStringKey>& keys) {
  if (const auto* text = std::get_if<ui::ResolvedText>(&node.payload); text && text->key) {
    keys.push_back(*text->key);
  }
  for (const ui::ResolvedNode& child : node.children) collectKeys(child, keys);
}

// The container background hangs beside the root, not under it, so a walk of the root alone would
// miss the texts in it.
void collectKeys(const ui::ResolvedView& view, std::vector<ui::LocalizedStringKey>& keys) {
  collectKeys(view.root, keys);
  if (view.containerBackground) collectKeys(*view.containerBackground->content, keys);
}

std::string schemeName(ui::ColorScheme scheme) {
  return scheme == ui::ColorScheme::dark ? "dark" : "light";
}

}  // namespace

// home_ and activity_ are plain pointers, so the descriptions they point to must outlive this
// object. spaces_ is built from axes_, which works because axes_ is declared, and so initialized,
// first.
AuditSpace::AuditSpace(const std::vector<widgetkit::WidgetDescription>& widgets,
                       const HostWorld& world, AuditAxes axes, unsigned threads)
    : axes_(std::move(axes)), spaces_(variantSpaces(axes_)), base_(world) {
  home_ = firstWidget<widgetkit::StaticWidgetDescription>(widgets);
  activity_ = firstWidget<widgetkit::ActivityWidgetDescription>(widgets);
  // The clock is read at most once: every variant, the audit inputs and the printed check-in times
  // count from this one instant. The code below dereferences it, so it must be set here.
  if (!base_.fixedNow) base_.fixedNow = foundation::Clock::now();
  base_.timeZone = base_.effectiveTimeZone();
  // The store folder and the string table belong to a variant, not to the run. worldOf() fills
  // them in, and an activity's world keeps the empty folder.
  base_.containersRoot.clear();
  base_.stringTable = nullptr;
  inputs_ = std::make_unique<AuditInputs>(
      axes_, home_ != nullptr ? home_->storeInputs : widgetkit::StoreInputs{}, activity_,
      *base_.fixedNow, threads);
  const std::filesystem::path bundle = stringsBundle();
  // tables_ runs parallel to axes_.locales. The pseudo-locale gets a null placeholder so that
  // later locales keep their index until makePseudoTable() fills the gap.
  for (const AuditLocale& locale : axes_.locales) {
    tables_.push_back(locale.pseudo ? nullptr
                                    : ui::loadStringTable(bundle, locale.locale.identifier()));
  }
  if (std::any_of(axes_.locales.begin(), axes_.locales.end(),
                  [](const AuditLocale& locale) { return locale.pseudo; })) {
    // Must come last: it reads base_ and inputs_, and writes into slots of tables_ that the loop
    // above has created.
    makePseudoTable();
  }
}

// Every key the views look up, over every store and every instant, resolved in Arabic: the
// table's entries are Arabic's texts made longer.
void AuditSpace::makePseudoTable() {
  HostWorld arabic = base_;
  arabic.locale = foundation::Locale::fromIdentifier("ar");
  const std::shared_ptr<const ui::StringTable> base = ui::loadStringTable(stringsBundle(), "ar");
  arabic.stringTable = base;
  std::vector<ui::LocalizedStringKey> keys;
  for (const AuditPresentation& presentation : axes_.presentations) {
    if (presentation.isHome() && home_ != nullptr) {
      // Which texts a view shows can depend on the store, so each store is tried for each home
      // family on the presentations axis.
      for (std::size_t store = 0; store < inputs_->storeCount(); ++store) {
        HostWorld at = arabic;
        at.containersRoot = inputs_->storeRoot(store);
        const widgetkit::ErasedEntry entry =
            entryFor(*home_, EntryKind::timeline, *presentation.family, at);
        // The scope has to live until the keys are collected: the view is both built and resolved
        // inside it.
        const foundation::WorldScope scope(at.threadWorld());
        collectKeys(ui::resolve(entry.view(), at.environment(*presentation.family)), keys);
      }
    } else if (!presentation.isHome() && activity_ != nullptr) {
      // An activity reads a state record where the home widget reads a store, so the elapsed times
      // are walked instead.
      for (std::size_t instant = 0; instant < axes_.elapsedTimes.size(); ++instant) {
        const widgetkit::ActivityPresentations views =
            presentationsFor(*activity_, inputs_->stateRecord(instant), arabic);
        const foundation::WorldScope scope(arabic.threadWorld());
        const ui::EnvironmentValues environment = arabic.environment(ui::WidgetFamily::systemSmall);
        for (const ui::View* view :
             {&views.lockScreen, &views.compactLeading, &views.compactTrailing, &views.minimal}) {
          collectKeys(ui::resolve(*view, environment), keys);
        }
        for (const auto* region : {&views.expandedLeading, &views.expandedTrailing,
                                   &views.expandedCenter, &views.expandedBottom}) {
          // An expanded region may be absent, while the four views above are resolved
          // unconditionally.
          if (*region) collectKeys(ui::resolve((*region)->content, environment), keys);
        }
      }
    }
  }
  pseudoEntries_ = host::pseudoEntries(keys, base.get());
  const auto table = std::make_shared<const ui::StringTable>(pseudoEntries_);
  for (std::size_t i = 0; i < axes_.locales.size(); ++i) {
    if (axes_.locales[i].pseudo) tables_[i] = table;
  }
}

// The key's space number counts the grids, not the presentations. variantSpaces() leaves out a
// presentation with an empty axis, so the two numberings can differ and the grid's own
// `presentation` has to be used.
const AuditPresentation& AuditSpace::presentationOf(VariantKey variant) const {
  return axes_.presentations[spaces_[variant.space()].presentation];
}

// Returns an index into the matching list of axes_, not the coordinate itself. The two differ
// where the grid holds only some devices: with device values {0, 2}, coordinate 1 gives device 2.
// `storeAxis` counts only for the store kind. A grid without the axis gives 0, as when a home
// variant is asked for its elapsed time.
std::size_t AuditSpace::position(VariantKey variant, AxisKind kind, std::size_t storeAxis) const {
  const VariantSpace& space = spaces_[variant.space()];
  const std::vector<std::size_t> at = space.coordinates(variant.index());
  for (std::size_t a = 0; a < space.axes.size(); ++a) {
    const SpaceAxis& axis = space.axes[a];
    if (axis.kind == kind && (kind != AxisKind::store || axis.storeAxis == storeAxis))
      return axis.values[at[a]];
  }
  return 0;
}

// Gathers one position per store axis, in the order of axes_.store, which storeAt() turns into one
// store number. For an activity variant every position is 0.
std::size_t AuditSpace::storeOf(VariantKey variant) const {
  std::vector<std::size_t> positions;
  for (std::size_t s = 0; s < axes_.store.size(); ++s)
    positions.push_back(position(variant, AxisKind::store, s));
  return inputs_->storeAt(positions);
}

std::size_t AuditSpace::instantOf(VariantKey variant) const {
  return position(variant, AxisKind::elapsed);
}

// Works on a copy of the base world, so variants do not affect each other. The locale and its
// string table are picked by the same index and must stay paired.
HostWorld AuditSpace::worldOf(VariantKey variant) const {
  HostWorld world = base_;
  const std::size_t locale = position(variant, AxisKind::locale);
  world.textSize = axes_.textSizes[position(variant, AxisKind::textSize)];
  world.locale = axes_.locales[locale].locale;
  world.stringTable = tables_[locale];
  world.device = axes_.devices[position(variant, AxisKind::device)];
  world.colorScheme = axes_.schemes[position(variant, AxisKind::scheme)];
  world.systemVersion = axes_.systemVersions[position(variant, AxisKind::systemVersion)];
  // Only a home variant gets a store folder; an activity's input comes through its state record in
  // draw().
  if (presentationOf(variant).isHome() && inputs_->storeCount() > 0)
    world.containersRoot = inputs_->storeRoot(storeOf(variant));
  return world;
}

// The presentation decides which description is used, and that pointer is dereferenced unchecked:
// a home presentation needs a static widget in the bundle, the others an activity widget.
Surface AuditSpace::draw(VariantKey variant) const {
  const AuditPresentation& presentation = presentationOf(variant);
  const HostWorld world = worldOf(variant);
  if (presentation.isHome()) {
    return drawWidget(entryFor(*home_, EntryKind::timeline, *presentation.family, world),
                      *presentation.family, world);
  }
  return drawActivity(presentationsFor(*activity_, inputs_->stateRecord(instantOf(variant)), world),
                      presentation.activity, world);
}

SmallestInput AuditSpace::inputOf(VariantKey variant) const {
  const HostWorld world = worldOf(variant);
  SmallestInput input;
  input.device = std::string(world.device->name);
  input.textSize = std::string(ui::nameOf(world.textSize));
  input.scheme = schemeName(world.colorScheme);
  input.systemVersion = world.systemVersion.string();
  input.locale = axes_.locales[position(variant, AxisKind::locale)].name;
  input.timeZone = base_.timeZone->identifier();
  input.now = base_.fixedNow->iso8601String();
  if (presentationOf(variant).isHome()) {
    // Names each store axis with its chosen value, in the order of the axes, also where the value
    // is the first one.
    for (std::size_t s = 0; s < axes_.store.size(); ++s) {
      input.store.emplace_back(axes_.store[s].name,
                               axes_.store[s].values[position(variant, AxisKind::store, s)]);
    }
  } else {
    const double elapsed = axes_.elapsedTimes[instantOf(variant)];
    input.elapsed = elapsed;
    // The check-in lies `elapsed` seconds before the run's instant. An elapsed time of -3600
    // therefore gives a check-in one hour after it.
    input.checkIn = base_.fixedNow->addingTimeInterval(-elapsed).iso8601String();
  }
  return input;
}

}  // namespace host
