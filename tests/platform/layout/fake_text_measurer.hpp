#pragma once

// A measurer with round numbers, so layout cases can be worked out by hand: every code point is
// 6 points wide at scale 1, a line is the font's line height tall, lines break at any code point,
// a line limit cuts the text with "…", and a minimum scale factor shrinks it first.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text_measurer.hpp"

namespace layout::testing {

class FakeTextMeasurer final : public text::TextMeasurer {
 public:
  static constexpr double codePointWidth = 6;

  text::TextMeasurement measure(const text::TextRequest& request) override {
    ++calls;
    const std::vector<std::string> codePoints = split(request.text);
    const double count = static_cast<double>(codePoints.size());
    const double maxWidth = request.maxWidth.value_or(std::numeric_limits<double>::infinity());

    double scale = 1;
    if (request.lineLimit && request.minimumScaleFactor < 1 &&
        lineCount(count, perLine(maxWidth, 1)) > *request.lineLimit) {
      const double needed = std::ceil(count / *request.lineLimit);
      scale = std::clamp(maxWidth / (codePointWidth * needed), request.minimumScaleFactor, 1.0);
    }

    const double cpl = perLine(maxWidth, scale);
    int lines = lineCount(count, cpl);
    text::TextMeasurement measurement;
    measurement.scale = scale;
    measurement.shownText = request.text;
    double widestLine = std::min(count, cpl);
    if (request.lineLimit && lines > *request.lineLimit) {
      lines = *request.lineLimit;
      const auto kept = static_cast<std::size_t>(std::max(0.0, lines * cpl - 1));
      measurement.shownText.clear();
      for (std::size_t i = 0; i < kept; ++i) measurement.shownText += codePoints[i];
      measurement.shownText += "…";
      measurement.truncated = true;
      widestLine = std::min(static_cast<double>(kept + 1), cpl);
    }
    measurement.lineCount = lines;
    measurement.size = {widestLine * codePointWidth * scale,
                        lines * request.font.lineHeight * scale};
    return measurement;
  }

  int calls = 0;

 private:
  static std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> codePoints;
    for (const char byte : text) {
      if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80 || codePoints.empty()) {
        codePoints.emplace_back();
      }
      codePoints.back() += byte;
    }
    return codePoints;
  }

  // Code points per line; a code point wider than the line still takes a line of its own.
  static double perLine(double maxWidth, double scale) {
    return std::max(1.0, std::floor(maxWidth / (codePointWidth * scale) + 1e-9));
  }

  static int lineCount(double count, double perLine) {
    return std::max(1, static_cast<int>(std::ceil(count / perLine)));
  }
};

}  // namespace layout::testing
