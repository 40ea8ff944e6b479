// GoogleTest's main, after handing the platform the engines this program links in, as the
// executable's entry hands over those it loads. Compiled once per set of engines
// (tests/support/CMakeLists.txt), so that a program links only the libraries it uses.

#include <gtest/gtest.h>

#ifdef TOVAL_TEST_INTERNATIONALIZATION
#include "platform/foundation/icu/icu_engine.hpp"
#endif
#ifdef TOVAL_TEST_DRAWING
#include "platform/render/cairo/cairo_drawing_engine.hpp"
#endif

int main(int argc, char** argv) {
#ifdef TOVAL_TEST_INTERNATIONALIZATION
  foundation::useInternationalization(foundation::icuEngine());
#endif
#ifdef TOVAL_TEST_DRAWING
  render::useDrawing(render::cairoDrawingEngine());
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
