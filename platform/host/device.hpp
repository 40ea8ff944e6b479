#pragma once

// The devices the host can simulate, with the geometry it draws each presentation in (points).

#include <optional>
#include <span>
#include <string_view>

#include "platform/foundation/geometry.hpp"
#include "platform/ui/environment.hpp"

namespace host {

struct DynamicIslandGeometry {
  foundation::Size compactRegion;  // each side of the camera
  double cameraWidth;              // the sensor housing between the two compact regions
  double minimalMinWidth;
  double minimalMaxWidth;
  double minimalHeight;
  double expandedMinHeight;
  double expandedMaxHeight;
};

struct Device {
  std::string_view name;
  foundation::Size screen;
  foundation::Size smallWidget;
  foundation::Size mediumWidget;
  double activityWidth;  // the expanded island's and the lock-screen card's width
  std::optional<DynamicIslandGeometry> dynamicIsland;

  std::optional<foundation::Size> widgetSize(ui::WidgetFamily family) const;
};

inline constexpr double deviceScale = 3;           // every supported device is @3x
inline constexpr double widgetCornerRadius = 22;   // the home screen's widget mask
inline constexpr double widgetContentMargin = 16;  // from system 17.0, on every edge

std::span<const Device> supportedDevices();
const Device* deviceNamed(std::string_view name);
const Device& defaultDevice();

}  // namespace host
