#include "platform/host/device.hpp"

#include <array>

namespace host {
namespace {

// The island's sensor housing is taken as 145 points so that a compact island spans about 250
// points, as on the phones themselves.
constexpr DynamicIslandGeometry kProIsland{
    .compactRegion = {52.33, 36.67},
    .cameraWidth = 145,
    .minimalMinWidth = 36.67,
    .minimalMaxWidth = 45,
    .minimalHeight = 36.67,
    .expandedMinHeight = 84,
    .expandedMaxHeight = 160,
};

// The larger phone's island differs only in its wider compact regions.
constexpr DynamicIslandGeometry kProMaxIsland = [] {
  DynamicIslandGeometry island = kProIsland;
  island.compactRegion.width = 62.33;
  return island;
}();

const std::array<Device, 3> kDevices{{
    {"iphone-15-pro", {393, 852}, {158, 158}, {338, 158}, 371, kProIsland},
    {"iphone-15-pro-max", {430, 932}, {170, 170}, {364, 170}, 408, kProMaxIsland},
    {"iphone-13-mini", {375, 812}, {155, 155}, {329, 155}, 353, std::nullopt},
}};

}  // namespace

std::optional<foundation::Size> Device::widgetSize(ui::WidgetFamily family) const {
  switch (family) {
    case ui::WidgetFamily::systemSmall:
      return smallWidget;
    case ui::WidgetFamily::systemMedium:
      return mediumWidget;
    default:
      return std::nullopt;
  }
}

std::span<const Device> supportedDevices() {
  return kDevices;
}

const Device* deviceNamed(std::string_view name) {
  for (const Device& device : kDevices) {
    if (device.name == name) return &device;
  }
  return nullptr;
}

const Device& defaultDevice() {
  return kDevices[0];
}

}  // namespace host
