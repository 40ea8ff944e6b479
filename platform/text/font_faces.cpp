#include "platform/text/font_faces.hpp"

namespace text {

FontFaces FontFaces::standard() {
  const std::string noto = "/usr/share/fonts/truetype/noto/";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  FontFaces faces;
  faces.files = {
      {noto + "NotoSans-Regular.ttf", "fonts-noto-core"},
      {noto + "NotoSans-Bold.ttf", "fonts-noto-core"},
      {noto + "NotoSansArabicUI-Regular.ttf", "fonts-noto-ui-core"},
      {noto + "NotoSansArabicUI-Bold.ttf", "fonts-noto-ui-core"},
      {dejavu + "DejaVuSans.ttf", "fonts-dejavu-core"},
      {dejavu + "DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
  };
  faces.families = {"Noto Sans", "Noto Sans Arabic UI", "DejaVu Sans"};
  // fc-list shows no "Rounded" family in the default packages, so rounded text uses the regular
  // faces.
  faces.roundedFamilies = {};
  return faces;
}

}  // namespace text
