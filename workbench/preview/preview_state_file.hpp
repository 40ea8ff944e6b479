#pragma once

// The Live Activity's state file, when the preview follows one.

#include <filesystem>
#include <string>
#include <variant>

#include "workbench/preview/preview_site.hpp"

namespace host {

// The state file's record, or a refusal that says, as `activity --state` would, what is wrong.
std::variant<std::string, PreviewSite::Refusal> readStateFile(const std::filesystem::path& file);

}  // namespace host
