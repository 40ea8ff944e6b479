#pragma once

// The lifetime of the font libraries under the measurer: one fontconfig configuration holding only
// the given faces, and the Pango font maps and contexts made over it, each let go in the order
// Pango 1.50 needs. Measuring and drawing text is the measurer's; this owns what it runs on.

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <memory>

#include "platform/text/font_faces.hpp"
#include "platform/text/text_request.hpp"

namespace text {

// A font map and a context per direction, for one thread at a time. A layout lays itself out
// again whenever its context changes, so each direction keeps a context of its own that never
// does.
class FontContexts {
 public:
  FontContexts(const FontContexts&) = delete;
  FontContexts& operator=(const FontContexts&) = delete;
  ~FontContexts();

  PangoContext* context(Direction direction) const {
    return contexts_[direction == Direction::rightToLeft];
  }

 private:
  friend class FontLibrary;
  FontContexts() = default;
  PangoFontMap* fontMap_ = nullptr;
  PangoContext* contexts_[2] = {};  // left to right, right to left
};

class FontLibrary {
 public:
  // Throws FontError naming the first file that is missing or not a font.
  explicit FontLibrary(const FontFaces& faces);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Unhinted outlines and metrics, so that what is measured in points is what is drawn at any
  // scale; runs of another script get that script's sample language.
  std::unique_ptr<FontContexts> makeContexts() const;

 private:
  FcConfig* config_ = nullptr;
};

// Makes a fatal error of GLib's (a thread it cannot start, an allocation that failed) one line on
// stderr and exit status 1 instead of a trap signal: nothing can answer it, and under an address-
// space limit it is how the font libraries run out. Installed once, by the first font library.
void reportFatalGLibErrorsAsExit();

}  // namespace text
