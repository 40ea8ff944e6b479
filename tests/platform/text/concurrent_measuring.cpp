/*
 * Measures forty varied requests on one thread, then has six threads measure them through one
 * shared measurer, and requires equal results. The single-threaded answers are collected first,
 * from a separate measurer, so the two runs share no measurer object. Results are compared only
 * after every worker has been joined.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/text/pango/pango_text_measurer.hpp"

namespace text {
namespace {

std::vector<TextRequest> requests() {
  std::vector<TextRequest> out;
  const std::string words[] = {"اكتمل دوام اليوم ✓", "توفال · أنت على رأس العمل", "١٢:٣٤",
                               "Leave 12"};
  // The index in the text keeps all forty requests distinct. For i = 3: "Leave 12 3", size 14,
  // bold, monospaced digits, width 63, two lines, left to right.
  for (int i = 0; i < 40; ++i) {
    out.push_back({.text = words[i % 4] + " " + std::to_string(i),
                   .font = {.size = 11.0 + i % 7,
                            .weight = i % 2 ? 700 : 400,
                            .monospacedDigits = i % 3 == 0},
                   .maxWidth = 60.0 + i,
                   .lineLimit = i % 2 + 1,
                   .minimumScaleFactor = i % 4 == 0 ? 0.7 : 1.0,
                   .direction = i % 4 == 3 ? Direction::leftToRight : Direction::rightToLeft});
  }
  return out;
}

// Threads measuring at once get what one thread measuring alone gets.
TEST(ConcurrentMeasuring, AgreesWithMeasuringAlone) {
  const std::vector<TextRequest> all = requests();
  std::vector<TextMeasurement> alone;
  {
    PangoTextMeasurer reference;
    for (const auto& r : all) alone.push_back(reference.measure(r));
  }
  PangoTextMeasurer shared(FontFaces::standard(), /*cacheCapacity=*/16);  // evicts under load
  constexpr int threads = 6;
  std::vector<std::vector<TextMeasurement>> results(threads);
  std::vector<std::thread> workers;
  // The outer vector is already at full size and each worker appends only to its own element, so
  // results need no lock. t is captured by value because the loop goes on changing it.
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < all.size(); ++i)
          results[t].push_back(shared.measure(all[(i * (t + 1) + round) % all.size()]));
    });
  }
  for (auto& w : workers) w.join();
  for (int t = 0; t < threads; ++t) {
    for (int round = 0; round < 3; ++round) {
      for (std::size_t i = 0; i < all.size(); ++i) {
        // Must repeat the workers' formula: t = 1, round = 1, i = 20 gives request 1, stored at
        // position 60.
        const std::size_t index = (i * (t + 1) + round) % all.size();
        EXPECT_EQ(results[t][round * all.size() + i], alone[index]) << all[index].text;
      }
    }
  }
}

}  // namespace
}  // namespace text
