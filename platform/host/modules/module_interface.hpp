#pragma once

// What the executable and its modules agree on. Each module exports one C entry that hands out a
// table of functions when asked for the interface version it was built with.
//
// The executable carries its own C++ runtime and unwinder (it links libstdc++ and libgcc
// statically, which saves a data request the cost of loading the shared ones), while a module uses
// the shared ones. So no exception may unwind from one into the other: every function of a table
// catches what its engine throws and hands it out as a ModuleError, which the executable's side
// throws again; and a module never calls back into the executable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/foundation/date_style.hpp"
#include "platform/foundation/geometry.hpp"
#include "platform/render/display_list.hpp"
#include "platform/text/text_measurer.hpp"
#include "platform/text/text_request.hpp"

namespace host {

// Raise whenever a table below changes, so that a module left from another build is refused
// rather than called through the wrong table.
inline constexpr int moduleInterfaceVersion = 3;

// The entry of a module: its table, or nullptr when `interfaceVersion` is not its own.
using ModuleEntry = const void* (*)(int interfaceVersion);

// An exception caught inside a module, by the kind the executable throws again.
struct ModuleError {
  enum class Kind { none, invalidArgument, fontError, runtimeError };
  Kind kind = Kind::none;
  std::string message;
};

struct InternationalizationTable {
  std::string (*format)(foundation::Date date, foundation::DateStyle dateStyle,
                        foundation::TimeStyle timeStyle, const std::string& localeIdentifier,
                        const std::string& zoneIdentifier, ModuleError& error);
  std::uint64_t (*formattersBuilt)();
  std::string (*defaultLocaleIdentifier)(ModuleError& error);
  std::optional<std::string> (*localeIdentifierForLanguageTag)(std::string_view tag,
                                                               ModuleError& error);
};

struct DrawingTable {
  text::TextMeasurement (*measure)(const text::TextRequest& request, ModuleError& error);
  std::string (*encodePng)(const render::DisplayList& list, foundation::Size pointSize,
                           double scale, ModuleError& error);
  std::string (*encodeSvg)(const render::DisplayList& list, foundation::Size pointSize,
                           ModuleError& error);
  std::string (*animatePngs)(const std::vector<std::string>& framePngs, double frameSeconds,
                             ModuleError& error);
};

inline constexpr const char* internationalizationModule = "internationalization";
inline constexpr const char* internationalizationEntry = "toval_internationalization_module";
inline constexpr const char* drawingModule = "drawing";
inline constexpr const char* drawingEntry = "toval_drawing_module";

}  // namespace host
