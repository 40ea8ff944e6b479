// First reads of every palette member from many threads at once. Built as its own program so CI can
// run it under ThreadSanitizer; nothing else in this process has touched the palette before.

#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <thread>
#include <vector>

#include "home/views/palette.hpp"

namespace toval {
namespace {

// What one thread saw: the address of each member and the value read through it. Equal addresses
// show that the threads share one object; equal values show that none of them read it half built.
struct Reads {
  const ui::Color* mint = nullptr;
  const ui::Color* navy = nullptr;
  const ui::Color* blue = nullptr;
  const ui::Color* green = nullptr;
  const ui::LinearGradient* gradient = nullptr;
  foundation::RGBA mintValue, navyValue, blueValue, greenValue;
  std::vector<foundation::RGBA> gradientStops;
};

TEST(PaletteConcurrencyTest, ConcurrentFirstReadsAllSeeOneValuePerMember) {
  constexpr int threadCount = 16;
  std::array<Reads, threadCount> reads;
  // Holds the threads until all sixteen have arrived, so that thread start-up does not spread out
  // the first reads.
  std::barrier start(threadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    // The counter is captured by value because the loop goes on changing it; the rest is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      // Each thread writes only its own slot, so the test's bookkeeping adds no race of its own.
      Reads& r = reads[static_cast<std::size_t>(t)];
      start.arrive_and_wait();
      // Each thread takes the members in another order, so every member has racing first readers
      // whichever thread runs first.
      for (int i = 0; i < 5; ++i) {
        // Thread 3, for example, takes green, gradient, mint, navy, blue. Five steps cover all
        // five remainders, so every pointer is set before it is used below.
        switch ((i + t) % 5) {
          case 0:
            r.mint = &brandMint();
            break;
          case 1:
            r.navy = &brandNavy();
            break;
          case 2:
            r.blue = &brandBlue();
            break;
          case 3:
            r.green = &brandGreen();
            break;
          case 4:
            r.gradient = &brandGradient();
            break;
        }
      }
      r.mintValue = r.mint->resolve(ui::ColorScheme::light);
      r.navyValue = r.navy->resolve(ui::ColorScheme::light);
      r.blueValue = r.blue->resolve(ui::ColorScheme::light);
      r.greenValue = r.green->resolve(ui::ColorScheme::light);
      for (const auto& stop : r.gradient->gradient.stops()) {
        r.gradientStops.push_back(stop.color.resolve(ui::ColorScheme::light));
      }
    });
  }
  // Joining makes the threads' writes visible here; the slots must not be read before it.
  for (auto& thread : threads) thread.join();

  const Reads& first = reads[0];
  ASSERT_EQ(first.gradientStops.size(), 3u);
  // Thread 0 is checked against the true values, and the others need only agree with it.
  EXPECT_EQ(first.mintValue, (foundation::RGBA{70 / 255.0, 211 / 255.0, 176 / 255.0, 1.0}));
  EXPECT_EQ(first.navyValue, (foundation::RGBA{13 / 255.0, 18 / 255.0, 28 / 255.0, 1.0}));
  EXPECT_EQ(first.blueValue, (foundation::RGBA{43 / 255.0, 71 / 255.0, 119 / 255.0, 1.0}));
  EXPECT_EQ(first.greenValue, (foundation::RGBA{15 / 255.0, 123 / 255.0, 99 / 255.0, 1.0}));
  for (std::size_t t = 1; t < reads.size(); ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    const Reads& r = reads[t];
    EXPECT_EQ(r.mint, first.mint);
    EXPECT_EQ(r.navy, first.navy);
    EXPECT_EQ(r.blue, first.blue);
    EXPECT_EQ(r.green, first.green);
    EXPECT_EQ(r.gradient, first.gradient);
    EXPECT_EQ(r.mintValue, first.mintValue);
    EXPECT_EQ(r.navyValue, first.navyValue);
    EXPECT_EQ(r.blueValue, first.blueValue);
    EXPECT_EQ(r.greenValue, first.greenValue);
    EXPECT_EQ(r.gradientStops, first.gradientStops);
  }
}

}  // namespace
}  // namespace toval
