/*
 * Builds SVG markup by string concatenation, keeping no state between calls. svgTextElement writes
 * the attributes shared by a whole text once, then places each line with its own tspan.
 * Coordinates and colours pass through formatters that turn non-finite values into 0, and strings
 * pass through xmlEscaped, so a quote or angle bracket in them cannot end an attribute or open a
 * tag.
 */
#include "platform/render/cairo/svg_text.hpp"

#include <charconv>
#include <cmath>

#include "platform/foundation/unicode.hpp"

namespace render {

namespace {

bool allowedInXml(char32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c != 0xFFFE && c != 0xFFFF;  // surrogates never come out of the decoder
}

// Locale-independent, at most three decimals, no trailing zeros.
std::string number(double value) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  // A value too long for the buffer, such as 1e100, is written as 0.
  if (error != std::errc()) return "0";
  // Three decimals guarantee a point, so the loop cannot eat integer zeros: 100.000 becomes "100."
  // and then "100".
  std::string out(buffer, end);
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  // A tiny negative such as -0.0001 has been trimmed to "-0" by now.
  return out == "-0" ? "0" : out;
}

std::string rgb(const foundation::RGBA& c) {
  const auto channel = [](double v) {
    // Clamped before scaling, so 1.2 gives 255 and 0.5 gives 128.
    return std::to_string(std::lround(std::isfinite(v) ? std::fmin(std::fmax(v, 0), 1) * 255 : 0));
  };
  return "rgb(" + channel(c.red) + "," + channel(c.green) + "," + channel(c.blue) + ")";
}

}  // namespace

std::string xmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  foundation::forEachCodePoint(text, [&](char32_t c) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (allowedInXml(c)) foundation::appendUtf8(out, c);
    }
  });
  return out;
}

std::string svgTextElement(const DrawText& op, const std::vector<text::ShownLine>& lines,
                           std::string_view fontFamily) {
  // The first line's size, which may differ from the requested one, serves every line.
  const double fontSize = lines.empty() ? op.request.font.size : lines.front().fontSize;
  std::string out = "<text xml:space=\"preserve\" fill=\"" + rgb(op.color) +
                    "\" fill-opacity=\"0\" font-family=\"" + xmlEscaped(fontFamily) +
                    "\" font-size=\"" + number(fontSize) + "\" font-weight=\"" +
                    std::to_string(op.request.font.weight) + "\">";
  for (const text::ShownLine& line : lines) {
    // SVG places text by its baseline, not by the top of the frame.
    out += "<tspan x=\"" + number(line.frame.minX()) + "\" y=\"" + number(line.baseline) + "\"";
    // Stretched over the drawn line, so that selecting it highlights what is seen.
    if (line.frame.width() > 0)
      out += " textLength=\"" + number(line.frame.width()) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    out += ">" + xmlEscaped(line.text) + "</tspan>";
  }
  out += "</text>\n";
  return out;
}

}  // namespace render
