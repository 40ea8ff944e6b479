#pragma once

// The world a request runs in, made from settings as people give them: the command line's
// options, a suite file's axes, the preview's controls. One reading of each setting for all three.

#include <optional>
#include <string>

#include "platform/host/errors.hpp"
#include "platform/host/host_world.hpp"

namespace host {

enum class WorldSetting { containers, now, locale, timeZone, device, os, scheme, textSize };

// Each as text; one left out keeps the base world's.
struct WorldSettings {
  std::optional<std::string> containers;
  std::optional<std::string> now;  // ISO-8601
  std::optional<std::string> locale;
  std::optional<std::string> timeZone;
  std::optional<std::string> device;
  std::optional<std::string> os;
  std::optional<std::string> scheme;
  std::optional<std::string> textSize;

  std::optional<std::string>& operator[](WorldSetting setting);
};

// A setting that does not read: which one, and what is wrong with it.
class WorldSettingError : public InputError {
 public:
  WorldSettingError(WorldSetting setting, const std::string& what)
      : InputError(what), setting_(setting) {}
  WorldSetting setting() const { return setting_; }

 private:
  WorldSetting setting_;
};

// `base` with each given setting read into it, in the order of WorldSettings; throws
// WorldSettingError for the first that does not read. A locale given drops `base`'s string
// table, which is loaded only for what shows text: the environment's locale loads ICU.
HostWorld worldFrom(const WorldSettings& settings, HostWorld base = {});

}  // namespace host
