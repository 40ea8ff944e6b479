/*
 * Writes a surface out as an ordered JSON document: its laid-out tree, accessibility elements,
 * findings and host colours. nodeJson descends the tree recursively, and the small helpers turn
 * points, fills and colours into values. Building the document also runs surfaceFindings, so an
 * inspection includes every check on the surface. The ordered JSON type keeps keys in the order
 * they are written here, which makes the output stable to read and compare.
 */
#include "workbench/diagnostics/presentation_json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "workbench/output/json_text.hpp"
#include "workbench/output/schema_version.hpp"

namespace host {
namespace {

using nlohmann::ordered_json;

ordered_json pointJson(const foundation::Point& point) {
  return {{"x", roundedToThousandths(point.x)}, {"y", roundedToThousandths(point.y)}};
}

ordered_json fillJson(const layout::Fill& fill) {
  // A plain colour becomes a string and a gradient an object, so a reader tells them apart by the
  // JSON type.
  if (const auto* color = std::get_if<foundation::RGBA>(&fill)) return hexColor(*color);
  const auto& gradient = std::get<layout::AbsoluteGradient>(fill);
  ordered_json stops = ordered_json::array();
  for (const auto& stop : gradient.stops) {
    stops.push_back(
        {{"color", hexColor(stop.color)}, {"location", roundedToThousandths(stop.location)}});
  }
  return {{"linearGradient", stops},
          {"start", pointJson(gradient.start)},
          {"end", pointJson(gradient.end)}};
}

// Keys that do not apply are left out, not written as null: text, color and font need a text, fill
// needs a fill, and a leaf has no children key.
ordered_json nodeJson(const layout::LaidOutNode& node) {
  ordered_json json = {{"kind", std::string(node.kind)}, {"frame", frameJson(node.frame)}};
  if (node.text) {
    json["text"] = node.text->shownText;
    json["color"] = hexColor(node.text->color);
    // The size as drawn, after any shrinking to fit: 20 pt at a scale of 0.8 is written as 16.
    json["font"] = {{"size", roundedToThousandths(node.text->font.size * node.text->scale)},
                    {"weight", std::string(ui::nameOf(node.text->font.weight))}};
  }
  if (node.fill) json["fill"] = fillJson(*node.fill);
  if (!node.children.empty()) {
    ordered_json children = ordered_json::array();
    for (const auto& child : node.children) children.push_back(nodeJson(child));
    json["children"] = children;
  }
  return json;
}

ordered_json findingsValue(const std::vector<SurfaceFinding>& findings) {
  ordered_json list = ordered_json::array();
  for (const SurfaceFinding& finding : findings) {
    ordered_json node = {{"kind", finding.kind}};
    if (finding.text) node["text"] = *finding.text;
    node["frame"] = frameJson(finding.frame);
    ordered_json json = {{"severity", widgetkit::nameOf(finding.severity)},
                         {"code", finding.code},
                         {"node", node},
                         {"message", finding.message}};
    // Only findings that measured a contrast have a ratio; for the others the key is left out.
    if (finding.ratio) json["ratio"] = *finding.ratio;
    list.push_back(std::move(json));
  }
  return list;
}

}  // namespace

std::string findingsJson(const std::vector<SurfaceFinding>& findings) {
  return printedJson(findingsValue(findings));
}

std::string hexColor(const foundation::RGBA& color) {
  const auto channel = [](double value) {
    // Clamped first, since a value outside 0 to 1 would need more than two hex digits and spoil
    // the fixed width. 0.5 gives 127.5, which rounds to 128 and prints as 80.
    return static_cast<unsigned>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  // Room for the hash, eight digits and the closing null.
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", channel(color.red), channel(color.green),
                channel(color.blue), channel(color.alpha));
  return text;
}

ordered_json inspectionDocument(const Surface& surface) {
  ordered_json tree;
  // A single root is written as it is. With several, or none, a "Presentation" node the size of
  // the surface is made up to hold them, so the tree always has one root.
  if (surface.content.size() == 1) {
    tree = nodeJson(surface.content.front());
  } else {
    ordered_json children = ordered_json::array();
    for (const auto& node : surface.content) children.push_back(nodeJson(node));
    tree = {{"kind", "Presentation"},
            {"frame", frameJson({{0, 0}, surface.size})},
            {"children", children}};
  }
  ordered_json accessibility = ordered_json::array();
  for (const auto& element : surface.accessibility) {
    accessibility.push_back(
        {{"label", element.label},
         {"frame", element.frame ? frameJson(*element.frame) : ordered_json()}});
  }
  ordered_json hostValues = ordered_json::object();
  // Goes through the known keys in their fixed order and writes only the colours the surface has
  // set; with none set the object is empty.
  for (const ui::HostValueKey key : ui::hostValueKeys) {
    if (const auto& color = surface.hostValues[key])
      hostValues[std::string(ui::nameOf(key))] = hexColor(*color);
  }
  return {
      {"schemaVersion", kSchemaVersion},
      {"size", sizeJson(surface.size)},
      {"url", surface.url ? ordered_json(surface.url->absoluteString()) : ordered_json()},
      {"tree", tree},
      {"accessibility", accessibility},
      {"findings", findingsValue(surfaceFindings(surface))},
      {"hostValues", hostValues},
  };
}

std::string inspectionJson(const Surface& surface) {
  return printedJson(inspectionDocument(surface));
}

}  // namespace host
