/*
 * Turns timeline entries, reload policies and widget descriptions into JSON values and hands them
 * to printedJson for the final text. The values are ordered_json, so keys appear in the order the
 * code adds them. Listing widgets does more than copy fields: it builds and resolves a placeholder
 * view for each static widget to find its link.
 */
#include "workbench/output/json_output.hpp"

#include <nlohmann/json.hpp>

#include "platform/ui/resolved_view.hpp"
#include "workbench/output/json_text.hpp"

namespace host {
namespace {

using nlohmann::ordered_json;

// The branch is chosen at compile time for each alternative. Those that are neither null nor a
// date go through the JSON library's own conversion, so a new alternative must be convertible or
// get a branch here.
ordered_json valueJson(const widgetkit::EntryField::Value& value) {
  return std::visit(
      [](const auto& v) -> ordered_json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::nullptr_t>) {
          return nullptr;
        } else if constexpr (std::is_same_v<V, foundation::Date>) {
          return v.iso8601String();
        } else {
          return v;
        }
      },
      value);
}

// Gives an object whose single key names the kind. The date is dereferenced only for `after`,
// which has to carry one.
ordered_json policyJson(const widgetkit::TimelineReloadPolicy& policy) {
  switch (policy.kind()) {
    case widgetkit::TimelineReloadPolicy::Kind::after:
      return {{"after", policy.date()->iso8601String()}};
    case widgetkit::TimelineReloadPolicy::Kind::atEnd:
      return {{"atEnd", true}};
    case widgetkit::TimelineReloadPolicy::Kind::never:
      return {{"never", true}};
  }
  return nullptr;
}

// The tap link a widget carries: the one its placeholder's view sets.
ordered_json urlOf(const widgetkit::StaticWidgetDescription& widget, const HostWorld& world) {
  // A placeholder is made for one family, so the link reported is the one seen in the first
  // supported family, or in systemSmall when the list is empty.
  const ui::WidgetFamily family = widget.supportedFamilies.empty()
                                      ? ui::WidgetFamily::systemSmall
                                      : widget.supportedFamilies.front();
  const widgetkit::ErasedEntry entry = widget.placeholder({.family = family, .isPreview = false});
  const ui::ResolvedView resolved = ui::resolve(entry.view(), world.environment(family));
  if (!resolved.widgetURL) return nullptr;
  return resolved.widgetURL->absoluteString();
}

}  // namespace

ordered_json entryValue(const widgetkit::ErasedEntry& entry) {
  ordered_json object = ordered_json::object();
  // A repeated field name keeps its first position and takes the later value.
  for (const widgetkit::EntryField& field : entry.fields)
    object[field.name] = valueJson(field.value);
  return object;
}

std::string entryJson(const widgetkit::ErasedEntry& entry) {
  return printedJson(entryValue(entry));
}

std::string timelineJson(const widgetkit::ErasedTimeline& timeline) {
  ordered_json entries = ordered_json::array();
  for (const auto& entry : timeline.entries) entries.push_back(entryValue(entry));
  return printedJson({{"entries", entries}, {"policy", policyJson(timeline.policy)}});
}

std::string widgetsJson(const std::vector<widgetkit::WidgetDescription>& widgets,
                        const HostWorld& world) {
  ordered_json list = ordered_json::array();
  for (const auto& widget : widgets) {
    if (const auto* configured = std::get_if<widgetkit::StaticWidgetDescription>(&widget)) {
      const ui::StringTable* table = world.stringTable.get();
      ordered_json families = ordered_json::array();
      for (const ui::WidgetFamily family : configured->supportedFamilies) {
        families.push_back(std::string(ui::nameOf(family)));
      }
      // A missing name or description keeps its key with null. Both arms are wrapped in
      // ordered_json because a conditional expression needs one common type.
      list.push_back({
          {"kind", configured->kind},
          {"name", configured->displayName
                       ? ordered_json(ui::localized(*configured->displayName, table))
                       : ordered_json(nullptr)},
          {"description", configured->description
                              ? ordered_json(ui::localized(*configured->description, table))
                              : ordered_json(nullptr)},
          {"families", families},
          {"url", urlOf(*configured, world)},
      });
    } else {
      // std::get throws if the variant holds neither kind, so a third kind of widget needs its own
      // branch.
      const auto& activity = std::get<widgetkit::ActivityWidgetDescription>(widget);
      list.push_back({{"kind", activity.kind}, {"activity", activity.attributesType}});
    }
  }
  return printedJson(list);
}

}  // namespace host
