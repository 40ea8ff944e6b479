#pragma once

// What a drawing depends on besides our code: the versions of the text and drawing libraries and
// of ICU, and the font files. References record it, so that a reference drawn elsewhere is
// reported as that rather than as a diff; `--version` prints it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

struct RendererFingerprint {
  struct FontFile {
    std::string path;
    std::uintmax_t bytes = 0;
    std::string checksum;  // "fnv1a64:" and 16 hex digits, or "unreadable"
    friend bool operator==(const FontFile&, const FontFile&) = default;
  };
  std::vector<std::pair<std::string, std::string>> libraries;  // name, version
  std::vector<FontFile> fonts;
  // How glyphs are rasterised: "none", outlines as designed; "unrecorded" in references made
  // before it was recorded.
  std::string hinting;
  friend bool operator==(const RendererFingerprint&, const RendererFingerprint&) = default;
};

// This process's, built on first use (it loads the drawing and internationalization engines and
// reads the font files, a few MB) and kept.
const RendererFingerprint& rendererFingerprint();

std::string fingerprintJson(const RendererFingerprint& fingerprint);
// Throws std::invalid_argument when `json` is not a fingerprint.
RendererFingerprint fingerprintFromJson(std::string_view json);

// "Pango 1.50.12 → 1.52.0", "font /usr/share/fonts/…/NotoSans-Regular.ttf differs"; empty when
// they are the same.
std::vector<std::string> fingerprintDifferences(const RendererFingerprint& reference,
                                                const RendererFingerprint& current);

// One line a library, then one a font file.
std::string fingerprintText(const RendererFingerprint& fingerprint);

}  // namespace host
