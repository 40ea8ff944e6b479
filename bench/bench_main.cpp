// Google Benchmark's main, after handing the platform the engines linked in: the benchmarks cut
// across the layers and draw in their own process. The preview's is measured through the
// executable, which serves with its own HTTP engine.

#include <benchmark/benchmark.h>

#include "platform/foundation/icu/icu_engine.hpp"
#include "platform/render/cairo/cairo_drawing_engine.hpp"

int main(int argc, char** argv) {
  foundation::useInternationalization(foundation::icuEngine());
  render::useDrawing(render::cairoDrawingEngine());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
