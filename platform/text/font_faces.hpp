#pragma once

// The font faces text is measured and drawn with: a few files loaded by path into a private font
// configuration, so that results do not depend on whatever else is installed.

#include <stdexcept>
#include <string>
#include <vector>

namespace text {

struct FontFile {
  std::string path;
  std::string package;  // the Debian package that installs it, for the error message
  friend bool operator==(const FontFile&, const FontFile&) = default;
};

struct FontFaces {
  std::vector<FontFile> files;
  // The order a character falls back through: the first family that has it draws it.
  std::vector<std::string> families;
  // Families put before `families` for rounded text; empty when no rounded face is installed.
  std::vector<std::string> roundedFamilies;

  // Noto Sans for Latin and digits (Debian 12 ships no Latin "Noto Sans UI"), Noto Sans Arabic UI
  // for Arabic, DejaVu Sans for symbols such as U+2713.
  static FontFaces standard();
  friend bool operator==(const FontFaces&, const FontFaces&) = default;
};

// A font file is missing, unreadable or not a font.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace text
