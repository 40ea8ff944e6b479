#pragma once

// The measuring interface layout calls. Layout tests inject a fake; the host uses
// PangoTextMeasurer.

#include <string>

#include "platform/foundation/geometry.hpp"
#include "platform/text/text_request.hpp"

namespace text {

struct TextMeasurement {
  foundation::Size size;
  std::string shownText;  // after truncation, with the ellipsis
  double scale = 1;  // the font scale applied; below 1 only when a minimum scale factor shrank it
  int lineCount = 0;
  bool truncated = false;
  friend bool operator==(const TextMeasurement&, const TextMeasurement&) = default;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer();
  virtual TextMeasurement measure(const TextRequest& request) = 0;
};

}  // namespace text
