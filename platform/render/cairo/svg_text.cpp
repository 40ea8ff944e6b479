#include "platform/render/cairo/svg_text.hpp"

#include <charconv>
#include <cmath>

#include "platform/foundation/markup_text.hpp"

namespace render {

namespace {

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

std::string svgTextElement(const DrawText& op, const std::vector<text::ShownLine>& lines,
                           std::string_view fontFamily) {
  const double fontSize = lines.empty() ? op.request.font.size : lines.front().fontSize;
  // A text layer holds only what the glyphs show: what XML cannot carry is dropped, not replaced.
  const auto escaped = [](std::string_view text) {
    return foundation::markupEscaped(text, foundation::Uncarried::drop);
  };
  std::string out = "<text xml:space=\"preserve\" fill=\"" + rgb(op.color) +
                    "\" fill-opacity=\"0\" font-family=\"" + escaped(fontFamily) +
                    "\" font-size=\"" + number(fontSize) + "\" font-weight=\"" +
                    std::to_string(op.request.font.weight) + "\">";
  for (const text::ShownLine& line : lines) {
    out += "<tspan x=\"" + number(line.frame.minX()) + "\" y=\"" + number(line.baseline) + "\"";
    // Stretched over the drawn line, so that selecting it highlights what is seen.
    if (line.frame.width() > 0)
      out += " textLength=\"" + number(line.frame.width()) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    out += ">" + escaped(line.text) + "</tspan>";
  }
  out += "</text>\n";
  return out;
}

}  // namespace render
