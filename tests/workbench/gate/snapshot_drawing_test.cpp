#include "workbench/gate/snapshot_drawing.hpp"

#include <gtest/gtest.h>

#include "platform/render/drawing_engine.hpp"

namespace host {
namespace {

Surface surfaceOf(render::SolidPaint paint, foundation::Size size = {20, 10}) {
  Surface surface;
  surface.size = size;
  surface.drawing.append(render::FillRect{{{0, 0}, size}, paint});
  return surface;
}

render::Image rasterized(const Surface& surface) {
  render::Image image;
  render::drawingEngine().painter().rasterize(surface.drawing, surface.size, deviceScale, image);
  return image;
}

// Drawn beside its reference, a drawing is compared in one pass; the pixels it then gives are the
// drawing's either way, whatever the memory it draws into held before.
TEST(SnapshotDrawing, GivesItsOwnPixelsWhetherOrNotTheReferenceIsThem) {
  const Surface red = surfaceOf(render::SolidPaint{{0.9, 0.1, 0.2, 0.5}});
  const Surface blue = surfaceOf(render::SolidPaint{{0.1, 0.2, 0.9, 1}});
  const render::Image redPixels = rasterized(red);
  render::Image memory = rasterized(surfaceOf(render::SolidPaint{{0, 1, 0, 1}}, {40, 40}));

  SnapshotDrawing same(red, memory);
  EXPECT_EQ(same.width(), redPixels.width);
  EXPECT_EQ(same.height(), redPixels.height);
  EXPECT_TRUE(same.same(redPixels));
  EXPECT_TRUE(same.pixels() == redPixels);

  SnapshotDrawing other(blue, memory);
  EXPECT_FALSE(other.same(redPixels));
  EXPECT_TRUE(other.pixels() == rasterized(blue));
  EXPECT_FALSE(other.same(redPixels));  // asked again, once drawn

  SnapshotDrawing drawnFirst(red, memory);
  EXPECT_TRUE(drawnFirst.pixels() == redPixels);
  EXPECT_TRUE(drawnFirst.same(redPixels));
}

// A size with no pixel is a drawing that fails, not a reference that cannot be read.
TEST(SnapshotDrawing, ASurfaceOfNoPixelIsADrawingThatFails) {
  render::Image memory;
  for (const foundation::Size size : {foundation::Size{0, 10}, foundation::Size{20000, 10}}) {
    EXPECT_THROW(SnapshotDrawing(surfaceOf(render::SolidPaint{{0, 0, 0, 1}}, size), memory),
                 DrawingFailed)
        << size.width;
  }
}

}  // namespace
}  // namespace host
