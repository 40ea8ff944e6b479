// The audit lays its variants out and shrinks its faults on several threads, each variant in a
// world of its own, the faults' table and the shrinking's memo shared: three threads find the
// same faults, counts and smallest inputs as one, and under ThreadSanitizer show no race.

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>
#include <vector>

#include "shell/toval_widgets_bundle.hpp"
#include "workbench/audit/audit.hpp"

namespace {

using Seen = std::tuple<std::string, std::string, std::string, std::uint64_t, std::string>;

std::vector<Seen> faultsOn(unsigned threads) {
  static const auto widgets = toval::TovalWidgetsBundle{}.body().descriptions();
  host::HostWorld world;
  world.fixedNow = foundation::Date::fromISO8601("2026-12-18T09:30:00Z");
  world.timeZone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
  host::AuditOptions options;
  options.axes = host::defaultAuditAxes(widgets);
  options.axes.textSizes = {ui::DynamicTypeSize::large, ui::DynamicTypeSize::xxxLarge,
                            ui::DynamicTypeSize::accessibility3};
  options.axes.systemVersions.resize(1);
  options.axes.schemes.resize(1);
  // A sample leaves shrinking to lay out variants of its own, into the shared memo.
  options.budget = 600;
  options.threads = threads;
  std::ostringstream quiet;
  const host::AuditResult result = host::runAudit(widgets, world, options, quiet);
  std::vector<Seen> seen;
  for (const host::AuditFault& fault : result.faults) {
    seen.emplace_back(fault.code, fault.presentation, fault.element, fault.count,
                      fault.smallest.words());
  }
  return seen;
}

TEST(AuditThreadsTest, ThreeThreadsFindWhatOneFinds) {
  const std::vector<Seen> one = faultsOn(1);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(faultsOn(3), one);
}

}  // namespace
