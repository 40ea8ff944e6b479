#pragma once

// The gallery's contact sheet: a plain HTML and CSS page (no script, opens from the file system)
// of sections of pictures, with a control for the image scale.

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/geometry.hpp"

namespace host {

// What a picture is shown on. A home widget sits on a home screen's wallpaper, light or dark as the
// phone's appearance, so that its edge and rounded corners show; the lock screen and the Dynamic
// Island are shown as drawn (the lock screen draws its own wallpaper).
enum class GalleryBackdrop { asDrawn, homeScreenLight, homeScreenDark };

// What a designer would flag on a picture (overflow, clipped, truncated, wrapped, contrast).
struct GalleryFinding {
  std::string severity;  // error, warning or info
  std::string code;
  std::string message;
  friend auto operator<=>(const GalleryFinding&, const GalleryFinding&) = default;
};

struct GalleryPicture {
  std::string file;  // relative to the page
  std::string caption;
  foundation::Size points;  // shown at this many CSS pixels times the chosen scale
  GalleryBackdrop backdrop = GalleryBackdrop::asDrawn;
  // Listed once per section, each distinct finding with the pictures it appears in; the picture
  // says how many it has.
  std::vector<GalleryFinding> findings;
};

// Pictures side by side under a title of their own (one family of a scenario, one presentation);
// an empty title shows none.
struct GalleryGroup {
  std::string title;
  std::vector<GalleryPicture> pictures;
};

struct GallerySection {
  std::string title;
  std::vector<GalleryGroup> groups;
};

struct GalleryPage {
  std::string title = "Toval widgets gallery";
  std::string subtitle;  // what the pictures were drawn for: device, locale, time
  std::vector<GallerySection> sections;
};

std::string galleryPageHtml(const GalleryPage& page);

// A relative file path as a URL path: a '#', '?' or '%' in a name would otherwise end or change it.
std::string relativeUrl(std::string_view path);

}  // namespace host
