/*
 * Describes what this process draws with, as library versions, the hinting and a size and checksum
 * for each font file, and compares two such descriptions. The current one is gathered once and
 * kept. It is written as JSON beside the references, and a later run reads that back and lists
 * what changed against its own. Libraries are matched by name and fonts by path, so their order
 * does not count as a difference.
 */
#include "workbench/gate/renderer_fingerprint.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/foundation/internationalization_engine.hpp"
#include "platform/render/drawing_engine.hpp"
#include "platform/text/font_faces.hpp"
#include "workbench/output/json_text.hpp"
#include "workbench/output/schema_version.hpp"

namespace host {
namespace {

using nlohmann::ordered_json;

// FNV-1a, 64 bits: enough to tell two versions of a font apart, and no library to load for it.
std::string checksumOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "unreadable";
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  char buffer[1 << 16];
  // The last block is usually short, which makes read fail though it delivered bytes, so gcount
  // decides too. A file of 100,000 bytes gives 65,536, then 34,464, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // The cast keeps a byte of 0x80 or more from being sign-extended, which would flip the
      // hash's upper bits where char is signed. The product wraps at 64 bits, as FNV expects.
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 0x100000001b3ULL;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(hash));
  return text;
}

RendererFingerprint built() {
  RendererFingerprint fingerprint;
  fingerprint.libraries = render::drawingEngine().painter().libraryVersions();
  fingerprint.libraries.emplace_back("ICU", foundation::internationalization().version());
  fingerprint.hinting = "none";  // the text engine turns FreeType's hinting off
  for (const text::FontFile& file : text::FontFaces::standard().files) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(file.path, error);
    // On an error file_size returns the largest value of its type, so 0 is recorded in its place.
    fingerprint.fonts.push_back({file.path, error ? 0 : bytes, checksumOf(file.path)});
  }
  return fingerprint;
}

}  // namespace

const RendererFingerprint& rendererFingerprint() {
  // A local static is initialised once even when several threads call at the same time; the others
  // wait for it.
  static const RendererFingerprint fingerprint = built();
  return fingerprint;
}

std::string fingerprintJson(const RendererFingerprint& fingerprint) {
  // Made an object explicitly, so that no libraries print as an empty object and not as null. The
  // order of insertion is kept, so equal fingerprints give equal bytes; the gate relies on that to
  // leave an unchanged file alone.
  ordered_json libraries = ordered_json::object();
  for (const auto& [name, version] : fingerprint.libraries) libraries[name] = version;
  ordered_json fonts = ordered_json::array();
  for (const auto& font : fingerprint.fonts) {
    fonts.push_back({{"path", font.path}, {"bytes", font.bytes}, {"checksum", font.checksum}});
  }
  return printedJson({{"schemaVersion", kSchemaVersion},
                      {"libraries", libraries},
                      {"fonts", fonts},
                      {"hinting", fingerprint.hinting}});
}

RendererFingerprint fingerprintFromJson(std::string_view json) {
  const ordered_json document = ordered_json::parse(json, nullptr, false);
  // The order matters: value() throws on anything but an object, so that is tested first. A
  // missing key yields null, which fails the same test as a wrong type, and the lookups by []
  // below need both keys to be there.
  if (document.is_discarded() || !document.is_object() ||
      !document.value("libraries", ordered_json()).is_object() ||
      !document.value("fonts", ordered_json()).is_array()) {
    throw std::invalid_argument("not a renderer description");
  }
  RendererFingerprint fingerprint;
  try {
    for (const auto& [name, version] : document["libraries"].items()) {
      fingerprint.libraries.emplace_back(name, version.get<std::string>());
    }
    for (const auto& font : document["fonts"]) {
      fingerprint.fonts.push_back({font.at("path").get<std::string>(),
                                   font.at("bytes").get<std::uintmax_t>(),
                                   font.at("checksum").get<std::string>()});
    }
    fingerprint.hinting = document.value("hinting", std::string("unrecorded"));
  } catch (const ordered_json::exception&) {
    // A version that is not a string or a font without a checksum ends here, so callers have one
    // exception type to catch.
    throw std::invalid_argument("not a renderer description");
  }
  return fingerprint;
}

std::vector<std::string> fingerprintDifferences(const RendererFingerprint& reference,
                                                const RendererFingerprint& current) {
  std::vector<std::string> differences;
  const auto versionIn = [](const RendererFingerprint& fingerprint, const std::string& name) {
    for (const auto& [library, version] : fingerprint.libraries) {
      if (library == name) return version;
    }
    // Stands in for a library the reference does not list, so a new one reads like "ICU none →
    // 72.1".
    return std::string("none");
  };
  for (const auto& [name, version] : current.libraries) {
    const std::string before = versionIn(reference, name);
    if (before != version) differences.push_back(name + " " + before + " → " + version);
  }
  if (reference.hinting != current.hinting)
    differences.push_back("hinting " + reference.hinting + " → " + current.hinting);
  const auto fontIn = [](const RendererFingerprint& fingerprint, const std::string& path) {
    for (const auto& font : fingerprint.fonts) {
      if (font.path == path) return &font;
    }
    // The cast gives both returns one type, which the lambda's deduced return type needs. The
    // pointer leads into the fingerprint passed in and lives no longer than it.
    return static_cast<const RendererFingerprint::FontFile*>(nullptr);
  };
  for (const auto& font : current.fonts) {
    const auto* before = fontIn(reference, font.path);
    // The path is the identity: a font that moved gives two lines, "was not used" here for its new
    // path and "is no longer used" below for the old one.
    if (before == nullptr) {
      differences.push_back("font " + font.path + " was not used");
    } else if (!(*before == font)) {
      differences.push_back("font " + font.path + " differs (" + std::to_string(before->bytes) +
                            " bytes, " + before->checksum + " → " + std::to_string(font.bytes) +
                            " bytes, " + font.checksum + ")");
    }
  }
  for (const auto& font : reference.fonts) {
    if (fontIn(current, font.path) == nullptr) {
      differences.push_back("font " + font.path + " is no longer used");
    }
  }
  return differences;
}

std::string fingerprintText(const RendererFingerprint& fingerprint) {
  std::string text;
  for (const auto& [name, version] : fingerprint.libraries) text += name + " " + version + "\n";
  // The hinting stands between the libraries and the fonts.
  text += "hinting " + fingerprint.hinting + "\n";
  for (const auto& font : fingerprint.fonts) {
    text += "font " + font.path + " (" + std::to_string(font.bytes) + " bytes, " + font.checksum +
            ")\n";
  }
  return text;
}

}  // namespace host
