/*
 * Draws small display lists through encodePng, encodeSvg and rasterize, then decodes the output
 * and checks chosen pixels, whole images or the SVG's elements. Geometry is given in points, while
 * pixel checks use pixel indexes; where no scale is passed the drawing comes out at 3 pixels a
 * point, so a 40 point side spans pixels 0 to 119. Operations paint in the order they are
 * appended, and a clip holds from its push to the matching PopClip. The text cases measure a
 * request first and draw it in a frame of the measured size, so measuring and drawing must agree.
 * The last cases tie rasterize, writePng and readPng together and check that damaged files are
 * refused.
 */
#include "platform/render/cairo/encode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>

#include "decoded_png.hpp"
#include "platform/render/cairo/png_writer.hpp"

namespace render {
namespace {

using testing::DecodedPng;
using testing::near;
using testing::Pixel;

const foundation::RGBA white{1, 1, 1, 1};
const Pixel transparent{0, 0, 0, 0};

// Each side is points times scale, rounded to the nearest pixel: 52.33 * 3 = 156.99 gives 157 and
// 36.67 * 3 = 110.01 gives 110. Halves go up rather than to even, which 1.5 * 3 = 4.5 giving 5
// pins down.
TEST(EncodePng, MakesRoundPointsTimesScalePixels) {
  struct Case {
    const char* label;
    foundation::Size points;
    double scale;
    int width, height;
  };
  const Case cases[] = {
      {"small widget", {158, 158}, 3, 474, 474},
      {"medium widget at 2x", {338, 158}, 2, 676, 316},
      {"compact island side", {52.33, 36.67}, 3, 157, 110},
      {"half pixels round up", {0.5, 1.5}, 3, 2, 5},
      {"one point at 1x", {1, 1}, 1, 1, 1},
  };
  for (const auto& c : cases) {
    const DecodedPng png(encodePng(DisplayList{}, c.points, c.scale));
    EXPECT_EQ(png.width, c.width) << c.label;
    EXPECT_EQ(png.height, c.height) << c.label;
    EXPECT_EQ(png.at(0, 0), transparent) << c.label;
  }
}

TEST(EncodePng, RefusesSurfacesWithNoPixels) {
  struct Case {
    const char* label;
    foundation::Size points;
    double scale;
  };
  // Each case breaks one input and leaves the rest usable. 0.1 * 3 = 0.3 rounds to no pixels at
  // all, and 20000 * 3 = 60000 is past the 32767 pixels a Cairo image surface can have on a side.
  const Case cases[] = {
      {"empty", {0, 10}, 3},        {"under half a pixel", {0.1, 10}, 3},
      {"negative", {-5, 10}, 3},    {"not a number", {NAN, 10}, 3},
      {"zero scale", {10, 10}, 0},  {"infinite scale", {10, 10}, INFINITY},
      {"too wide", {20000, 10}, 3},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(encodePng(DisplayList{}, c.points, c.scale), std::invalid_argument) << c.label;
  }
  // The SVG path takes no scale, but it must refuse an empty size in the same way.
  EXPECT_THROW(encodeSvg(DisplayList{}, {0, 10}), std::invalid_argument);
}

TEST(EncodePng, GradientRunsFromItsFirstStopToItsLast) {
  // The three colours differ strongly in every channel, so swapped ends or a skipped middle stop
  // cannot pass within the tolerance.
  const foundation::RGBA first{0.9, 0.1, 0.2, 1}, middle{0.2, 0.8, 0.3, 1}, last{0.1, 0.2, 0.9, 1};
  DisplayList list;
  list.append(FillRect{{{0, 0}, {40, 40}},
                       LinearGradientPaint::evenlySpaced({first, middle, last}, {0, 0}, {40, 40})});
  const DecodedPng png(encodePng(list, {40, 40}));
  // Turns a 0 to 1 colour into the bytes expected in the PNG; alpha is fixed at 255 because all
  // three stops are opaque.
  const auto pixel = [](foundation::RGBA c) {
    return Pixel{int(std::lround(c.red * 255)), int(std::lround(c.green * 255)),
                 int(std::lround(c.blue * 255)), 255};
  };
  // Pixels are sampled at their centres, so even the corner is slightly along the gradient: pixel
  // 0 is 0.5 / 120 of the way, which moves red by about 1.5 levels from the first stop. The
  // tolerance of 3 absorbs that.
  EXPECT_PRED3(near, png.at(0, 0), pixel(first), 3);
  EXPECT_PRED3(near, png.at(119, 119), pixel(last), 3);
  EXPECT_PRED3(near, png.at(60, 60), pixel(middle), 3);
  EXPECT_PRED3(near, png.at(119, 0), pixel(middle), 3);  // on the line through the middle stop
}

TEST(EncodePng, CircleLeavesItsFramesCornersClear) {
  DisplayList list;
  list.append(FillEllipse{{{0, 0}, {20, 20}}, SolidPaint{{0, 0, 1, 1}}});
  const DecodedPng png(encodePng(list, {20, 20}));
  // The circle has a radius of 30 pixels about (30, 30). The nearest corner of pixel (6, 6) is 23
  // * 1.414 = 32.5 away, so not even antialiasing may touch it.
  for (const auto& [x, y] : {std::pair{0, 0}, {59, 0}, {0, 59}, {59, 59}, {6, 6}})
    EXPECT_EQ(png.at(x, y), transparent) << x << "," << y;
  // These pixels lie wholly inside the circle, one pixel in from its edge: the far side of (30, 1)
  // is 29 from the centre. They must be fully opaque, not blended.
  for (const auto& [x, y] : {std::pair{30, 30}, {30, 1}, {1, 30}, {58, 30}, {30, 58}})
    EXPECT_EQ(png.at(x, y), (Pixel{0, 0, 255, 255})) << x << "," << y;
}

TEST(EncodePng, RoundedClipCutsCornersUntilPopped) {
  DisplayList list;
  list.append(PushClipRoundedRect{{{0, 0}, {100, 60}}, 22});
  list.append(FillRect{{{0, 0}, {100, 60}}, SolidPaint{white}});
  // A nested clip narrows the one around it. The green fill that follows covers the whole frame,
  // yet may show only inside this circle of radius 30 pixels about (150, 90).
  list.append(PushClipRoundedRect{{{40, 20}, {20, 20}}, 10});  // a circle inside
  list.append(FillRect{{{0, 0}, {100, 60}}, SolidPaint{{0, 1, 0, 1}}});
  list.append(PopClip{});
  list.append(PopClip{});
  // This fill reaches the bottom right corner, which the outer clip would have cut, so pixel (299,
  // 179) is red only if both pops took effect.
  list.append(FillRect{{{90, 50}, {10, 10}}, SolidPaint{{1, 0, 0, 1}}});  // after the clip
  const DecodedPng png(encodePng(list, {100, 60}));
  const Pixel opaqueWhite{255, 255, 255, 255};
  EXPECT_EQ(png.at(0, 0), transparent);
  EXPECT_EQ(png.at(299, 0), transparent);
  EXPECT_EQ(png.at(0, 179), transparent);
  // The outer arc has a radius of 22 * 3 = 66 pixels about (66, 66). The centre of pixel (10, 10)
  // is 55.5 * 1.414 = 78.5 from there, so it is cut; that of (25, 25) is 57.3 away, so it is kept.
  EXPECT_EQ(png.at(10, 10), transparent);  // inside the square corner, outside the arc
  EXPECT_EQ(png.at(150, 0), opaqueWhite);
  EXPECT_EQ(png.at(0, 90), opaqueWhite);
  EXPECT_EQ(png.at(25, 25), opaqueWhite);  // inside the arc
  EXPECT_EQ(png.at(299, 179), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(png.at(150, 90), (Pixel{0, 255, 0, 255}));  // the inner circle's centre
  EXPECT_EQ(png.at(122, 62), opaqueWhite);              // inside its square, outside the circle
  EXPECT_EQ(png.at(150, 58), opaqueWhite);              // just above it
}

// A clip keeps what was under it outside its shape and shows what was drawn inside it, blended
// once by the shape's coverage at the edge (as a clip group does, with no seams where several
// translucent fills meet the arc).
TEST(EncodePng, RoundedClipBlendsByTheShapesCoverage) {
  struct Case {
    const char* label;
    foundation::Rect shape;
    double radius;
  };
  // The shapes cover a plain mask, a radius of exactly half the side (31.1 / 2 = 15.55) with edges
  // between pixels, and a radius far above the 10 points that a 20 point side has room for. The
  // clip and the fill must treat that last one alike.
  const Case cases[] = {
      {"widget mask", {{5, 4}, {90, 52}}, 22},
      {"circle off the pixel grid", {{40.2, 10.3}, {31.1, 31.1}}, 15.55},
      {"radius beyond half a side", {{10.5, 30.5}, {20, 20}}, 50},
  };
  const foundation::Rect bounds{{0, 0}, {100, 60}};
  // Opaque red under everything keeps every result opaque, so the blend can be worked out on
  // colour alone.
  const FillRect under{bounds, SolidPaint{{1, 0, 0, 1}}};
  const std::vector<Operation> clipped = {
      FillRect{bounds, LinearGradientPaint::evenlySpaced({{0.9, 0.9, 1, 1}, {0.2, 0.3, 0.9, 0.7}},
                                                         {0, 0}, {100, 60})},
      FillEllipse{{{60, 20}, {50, 50}}, SolidPaint{{0, 0.6, 0.2, 0.8}}},
      FillRect{{{0, 50}, {100, 10}}, SolidPaint{{0, 0, 0, 0.5}}},
  };
  DisplayList before;
  before.append(under);
  const DecodedPng prior(encodePng(before, bounds.size));
  for (const auto& c : cases) {
    // Three drawings per case: the operations without the clip, the same ones inside it, and the
    // clip's shape as a plain fill.
    DisplayList unclippedList = before, clippedList = before, coverage;
    clippedList.append(PushClipRoundedRect{c.shape, c.radius});
    for (const auto& op : clipped) {
      unclippedList.append(op);
      clippedList.append(op);
    }
    clippedList.append(PopClip{});
    // Filled in opaque white on a clear surface, so each pixel's alpha is the shape's coverage
    // there.
    coverage.append(FillRoundedRect{c.shape, c.radius, SolidPaint{{1, 1, 1, 1}}});
    const DecodedPng unclipped(encodePng(unclippedList, bounds.size)),
        drawn(encodePng(clippedList, bounds.size)), mask(encodePng(coverage, bounds.size));
    int differing = 0, edge = 0;
    for (int y = 0; y < 180; ++y) {
      for (int x = 0; x < 300; ++x) {
        const double a = mask.at(x, y).a / 255.0;
        edge += a > 0 && a < 1;
        const Pixel p = prior.at(x, y), u = unclipped.at(x, y);
        // Mixes what was there with what an unclipped drawing would show, by coverage: from 255 to
        // 0 at a = 0.2 gives 255 * 0.8 = 204.
        const auto lerp = [&](int from, int to) {
          return int(std::lround(from * (1 - a) + to * a));
        };
        const Pixel want{lerp(p.r, u.r), lerp(p.g, u.g), lerp(p.b, u.b), 255};
        // Two levels of slack allow for the rounding to bytes in each of the drawings compared.
        // The counter goes up only for pixels that are off, and only the first three of a case are
        // printed.
        if (!near(drawn.at(x, y), want, 2) && differing++ < 3)
          ADD_FAILURE() << c.label << " at " << x << "," << y << ": " << drawn.at(x, y) << ", want "
                        << want;
      }
    }
    EXPECT_EQ(differing, 0) << c.label;
    EXPECT_GT(edge, 100) << c.label;  // the arcs were antialiased, so the blend was exercised
    // This pixel lies outside all three shapes, so the red must come through untouched.
    EXPECT_EQ(drawn.at(0, 0), (Pixel{255, 0, 0, 255})) << c.label;
  }
}

TEST(EncodePng, DegenerateOperationsSpoilNothing) {
  const SolidPaint red{{1, 0, 0, 1}};
  struct Case {
    const char* label;
    Operation op;
    int painted = 0;  // red pixels
  };
  // Sides that are zero, negative, NaN or infinite must paint no red and must not throw. A NaN
  // radius is the exception: the rectangle is still drawn as if the radius were zero, so all 15 by
  // 15 pixels of its 5 point square are red.
  const Case cases[] = {
      {"zero-width ellipse", FillEllipse{{{2, 2}, {0, 5}}, red}},
      {"negative rect", FillRect{{{8, 8}, {-4, -4}}, red}},
      {"NaN rect", FillRect{{{NAN, 0}, {5, 5}}, red}},
      {"infinite rounded rect", FillRoundedRect{{{0, 0}, {INFINITY, 5}}, 2, red}},
      {"NaN radius: square corners", FillRoundedRect{{{0, 0}, {5, 5}}, NAN, red}, 15 * 15},
      {"gradient without stops",
       FillRect{{{0, 0}, {10, 10}}, LinearGradientPaint{{}, {0, 0}, {10, 10}}}},
      {"text in a NaN frame", DrawText{{.text = "x"}, {{NAN, 0}, {5, 5}}, {1, 0, 0, 1}}},
  };
  for (const auto& c : cases) {
    DisplayList list;
    list.append(c.op);
    list.append(FillRect{{{9, 9}, {1, 1}}, SolidPaint{white}});
    const DecodedPng png(encodePng(list, {10, 10}));
    int painted = 0;
    // Stops at 27 to leave out the row and column of the white marker, which starts at 9 * 3 = 27.
    for (int y = 0; y < 27; ++y)
      for (int x = 0; x < 27; ++x) painted += png.at(x, y).r == 255 && png.at(x, y).g == 0;
    EXPECT_EQ(painted, c.painted) << c.label;
    EXPECT_EQ(png.at(28, 28), (Pixel{255, 255, 255, 255})) << c.label;  // later ops still draw
  }
}

TEST(EncodePng, EmptyClipHidesEverythingInside) {
  DisplayList list;
  // A clip with no area must hide everything, and not be taken for having no clip.
  list.append(PushClipRoundedRect{{{0, 0}, {0, 0}}, 0});
  list.append(FillRect{{{0, 0}, {10, 10}}, SolidPaint{white}});
  list.append(PopClip{});
  const DecodedPng png(encodePng(list, {10, 10}));
  EXPECT_EQ(png.at(15, 15), transparent);
}

// Ink inside `frame` (in pixels, grown by `margin`) and outside it.
struct Ink {
  int inside = 0;
  int outside = 0;
};
// Counts every pixel with any alpha, so faint antialiased edges count as ink too.
Ink inkAround(const DecodedPng& png, foundation::Rect frame, double margin) {
  Ink ink;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      if (png.at(x, y).a == 0) continue;
      // A pixel covers x to x + 1 and is inside when that span overlaps the grown frame. With minX
      // at 60 and a margin of 4.5 the limit is 55.5: pixel 55 is in, pixel 54 is out.
      const bool in = x + 1 > frame.minX() - margin && x < frame.maxX() + margin &&
                      y + 1 > frame.minY() - margin && y < frame.maxY() + margin;
      (in ? ink.inside : ink.outside)++;
    }
  }
  return ink;
}

TEST(EncodePng, DrawsShapedTextInsideItsFrame) {
  struct Case {
    const char* label;
    text::TextRequest request;
  };
  const Case cases[] = {
      {"Arabic, one line",
       {.text = "اكتمل دوام اليوم ✓",
        .font = {.size = 17, .weight = 600, .lineHeight = 22},
        .direction = text::Direction::rightToLeft}},
      {"Arabic, wrapped and truncated",
       {.text = "توفال · أنت على رأس العمل — توفال · أنت على رأس العمل",
        .font = {.size = 12, .lineHeight = 16},
        .maxWidth = 100,
        .lineLimit = 2,
        .direction = text::Direction::rightToLeft}},
      {"monospaced Arabic-Indic digits",
       {.text = "١٢:٠٥", .font = {.size = 34, .monospacedDigits = true, .lineHeight = 41}}},
  };
  for (const auto& c : cases) {
    const text::TextMeasurement m = text::PangoTextMeasurer::shared().measure(c.request);
    const foundation::Rect frame{{20, 10}, m.size};
    DisplayList list;
    list.append(DrawText{c.request, frame, {0, 0, 0, 1}});
    // Squared, this is the 9 in the check below, which turns the frame's area from points to
    // pixels; the ink must then exceed a fortieth of it.
    const double scale = 3;
    // The surface leaves 20 points free beside the frame and 10 above and below, so text that
    // strays lands on pixels that can be counted.
    const DecodedPng png(encodePng(list, {frame.maxX() + 20, frame.maxY() + 10}, scale));
    const Ink ink = inkAround(png,
                              {{frame.minX() * scale, frame.minY() * scale},
                               {m.size.width * scale, m.size.height * scale}},
                              /*margin=*/1.5 * scale);
    // Glyphs cover a tenth or so of a line's box; no text at all would leave it empty.
    EXPECT_GT(ink.inside, 9 * frame.width() * frame.height() / 40) << c.label;
    EXPECT_EQ(ink.outside, 0) << c.label;
  }
}

// Joins all character data below a node in document order, depth first, so text split over several
// tspans can be compared as one string.
std::string textContent(const pugi::xml_node& node) {
  std::string out;
  for (const auto& child : node.children()) {
    if (child.type() == pugi::node_pcdata) out += child.value();
    out += textContent(child);
  }
  return out;
}

TEST(EncodeSvg, CarriesEveryTextAsEscapedSelectableText) {
  // The bytes 01, 1F and FF cannot stand in XML: the first two are control characters it forbids,
  // and FF never occurs in UTF-8. Together they come out as a single U+FFFD, while the direction
  // override and the closing brackets are kept.
  const std::string hostile = "a<b>&c\"d'e\x01\x1f\xff\u202Ef]]>\u2713";
  const std::string shown = "a<b>&c\"d'e\uFFFD\u202Ef]]>\u2713";
  DisplayList list;
  list.append(FillRect{{{0, 0}, {200, 80}}, SolidPaint{white}});
  const text::TextRequest plain{.text = hostile};
  list.append(DrawText{
      plain, {{10, 10}, text::PangoTextMeasurer::shared().measure(plain).size}, {0, 0, 0, 1}});
  const text::TextRequest wrapped{.text = "توفال · أنت على رأس العمل",
                                  .font = {.size = 12, .lineHeight = 16},
                                  .maxWidth = 90,
                                  .direction = text::Direction::rightToLeft};
  const text::TextMeasurement m = text::PangoTextMeasurer::shared().measure(wrapped);
  // With a single line the checks on each tspan below would say nothing about wrapping.
  ASSERT_GE(m.lineCount, 2);
  list.append(DrawText{wrapped, {{100, 40}, m.size}, {0, 0, 0, 1}});
  const std::string svg = encodeSvg(list, {200, 80});

  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(svg.data(), svg.size());
  ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
  const pugi::xml_node root = document.child("svg");
  EXPECT_STREQ(root.attribute("viewBox").value(), "0 0 200 80");
  // Looks at the raw bytes, because the parser has already turned the entities back into
  // characters.
  EXPECT_NE(svg.find("a&lt;b&gt;&amp;c&quot;d&apos;e"), std::string::npos);

  std::vector<pugi::xml_node> texts;
  for (const auto& found : document.select_nodes("//*[local-name()='text']"))
    texts.push_back(found.node());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(textContent(texts[0]), shown);
  // The selectable text is invisible, so it does not paint over the drawn glyphs.
  EXPECT_STREQ(texts[0].attribute("fill-opacity").value(), "0");
  EXPECT_EQ(textContent(texts[1]), m.shownText);
  const auto lines = texts[1].children("tspan");
  EXPECT_EQ(std::distance(lines.begin(), lines.end()), m.lineCount);
  for (const auto& line : lines) {
    // The x is a line's left edge even for right-to-left text, so x plus textLength must stay
    // within the frame that starts at 100. The 0.01 allows for rounding in the written numbers.
    const double x = line.attribute("x").as_double(), y = line.attribute("y").as_double();
    EXPECT_GE(x, 100 - 0.01);
    EXPECT_LE(x + line.attribute("textLength").as_double(), 100 + m.size.width + 0.01);
    EXPECT_GT(y, 40);
    EXPECT_LT(y, 40 + m.size.height);
  }
  // The visible drawing is Cairo's: text as glyph outlines.
  EXPECT_NE(svg.find("glyph"), std::string::npos);
}

// The gate compares pixels before any encoding: they must be exactly what the PNG holds, through
// the translucent edges too (the gradient, the half-transparent ellipse, antialiasing).
TEST(Rasterize, GivesThePixelsThePngHolds) {
  DisplayList list;
  list.append(FillRect{
      {{0, 0}, {40, 20}},
      LinearGradientPaint{{{{0.1, 0.5, 0.4, 1}, 0}, {{1, 1, 1, 0.2}, 1}}, {0, 0}, {40, 0}}});
  list.append(FillEllipse{{{3.3, 2.2}, {20.5, 15.1}}, SolidPaint{{0.8, 0.1, 0.3, 0.5}}});
  // The fractional width makes the rounding part of the comparison: 40.33 * 3 = 120.99 gives 121
  // pixels.
  const foundation::Size size{40.33, 20};
  auto& measurer = text::PangoTextMeasurer::shared();
  const Image image = rasterize(list, size, 3, measurer);
  ASSERT_EQ(image.width, 121);
  ASSERT_EQ(image.height, 60);
  const std::string png = encodePng(list, size, 3, measurer);
  // Checked both ways: encoding the raster must give the same bytes as encodePng, and decoding
  // those bytes must give back the raster.
  EXPECT_TRUE(writePng(image) == png);
  EXPECT_TRUE(readPng(png) == image);
}

// The gate draws one image after another into the same memory: nothing of an earlier drawing may
// show through a later one, smaller or larger, as pixels or as a PNG.
TEST(Rasterize, NothingOfAnEarlierDrawingShowsInALaterOne) {
  DisplayList opaque;
  opaque.append(FillRect{{{0, 0}, {400, 400}}, SolidPaint{{0.9, 0.1, 0.2, 1}}});
  auto& measurer = text::PangoTextMeasurer::shared();
  for (const foundation::Size later :
       {foundation::Size{10, 10}, foundation::Size{100, 100}, foundation::Size{300, 200}}) {
    // The result is dropped; the call is here to draw opaque pixels just before the empty drawing
    // that follows.
    encodePng(opaque, {200, 200}, 3, measurer);
    const DecodedPng png(encodePng(DisplayList{}, later, 3, measurer));
    // The image starts out holding 600 by 600 opaque pixels and is then reused for the empty
    // drawing, which must both resize and clear it.
    Image image = rasterize(opaque, {200, 200}, 3, measurer);
    rasterize(DisplayList{}, later, 3, measurer, image);
    ASSERT_EQ(png.width, static_cast<int>(later.width * 3));
    ASSERT_EQ(image.width, png.width);
    ASSERT_EQ(image.height, png.height);
    EXPECT_TRUE(std::all_of(png.rgba.begin(), png.rgba.end(), [](auto b) { return b == 0; }))
        << later.width;
    EXPECT_TRUE(std::all_of(image.rgba.begin(), image.rgba.end(), [](auto b) { return b == 0; }))
        << later.width;
  }
}

TEST(ReadPng, RefusesWhatIsNotAWholePng) {
  const std::string png = encodePng(DisplayList{}, {10, 10}, 3);
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not a PNG", "GIF89a and then some"},
      {"signature only", png.substr(0, 8)},
      {"cut in its data", png.substr(0, png.size() / 2)},
      {"a chunk damaged",
       [&] {
         std::string damaged = png;
         // The signature and IHDR chunk take 33 bytes and the next length 4, so byte 40 is the
         // last letter of the next chunk's type. That is covered by the chunk's checksum, and a
         // nonzero mask is sure to change it.
         damaged[40] = static_cast<char>(damaged[40] ^ 0x5A);
         return damaged;
       }()},
  };
  for (const auto& c : cases) EXPECT_THROW(readPng(c.bytes), std::invalid_argument) << c.label;
}

}  // namespace
}  // namespace render
