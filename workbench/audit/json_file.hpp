#pragma once

// A JSON file a person wrote for the audit (a suite, an allow list), read as the gate reads its
// suite files: a regular file of at most largestSuiteFile, nested at most eight levels deep, no
// key given twice, so that neither a device nor a file of brackets can hang or exhaust the run.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace host {

inline constexpr std::size_t maxAuditFileDepth = 8;

// Throws InputError as "FILE: what is wrong".
nlohmann::json readJsonFile(const std::filesystem::path& file);

// InputError as "FILE: KEY: what is wrong".
[[noreturn]] void badJsonFile(const std::filesystem::path& file, const std::string& key,
                              const std::string& what);

}  // namespace host
