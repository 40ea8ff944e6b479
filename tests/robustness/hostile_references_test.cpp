// References anyone may have put in a references folder, verified under an address-space limit:
// each fails its own snapshot in what the drawing takes, and the report and JUnit are written.

#include <gtest/gtest.h>

#include <string>

#include "tests/robustness/hostile_world.hpp"
#include "tests/support/declared_png.hpp"

namespace robustness {
namespace {

class HostileReferencesTest : public HostileWorldTest {};

TEST_F(HostileReferencesTest, ReferencesThatWouldTakeGigabytesFailAloneUnderALimit) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
  const fs::path references = scratch_ / "references", report = scratch_ / "report",
                 junit = scratch_ / "junit.xml", suite = scratch_ / "suite.json";
  writeFile(suite, R"({"schemes": ["dark"], "systemVersions": ["17.0"], "elapsedTimes": [3720]})");
  const std::vector<std::string> gate = {"--references", references.string(), "--suite",
                                         suite.string(), "--report",          report.string()};
  std::vector<std::string> record = {"record"};
  record.insert(record.end(), gate.begin(), gate.end());
  const Outcome recorded = run(record);
  ASSERT_EQ(recorded.status, 0) << recorded.err;

  // Decoded or parsed, these took 3.6 GB, 256 MB and some 300 MB of the limit's 400 MiB.
  writeFile(references / "widget-systemSmall-dark-17.0.0.png",
            toval_test::declaredPng(30000, 30000));
  writeFile(references / "widget-systemMedium-dark-17.0.0.png",
            toval_test::declaredPng(8000, 8000));
  std::string numbers = "[0";
  for (int i = 0; i < 7'000'000; ++i) numbers += ",0";
  writeFile(references / "activity-expanded-1h02m-dark.json", numbers + "]");

  std::vector<std::string> verify = {"verify", "--record", "never", "--junit", junit.string()};
  verify.insert(verify.end(), gate.begin(), gate.end());
  const Outcome verified = runAfter("ulimit -v " + std::to_string(400 << 10), verify);
  EXPECT_EQ(verified.status, 1) << verified.err;
  EXPECT_NE(verified.err.find("3 of 7 snapshots fail"), std::string::npos) << verified.err;
  EXPECT_EQ(verified.err.find("bad_alloc"), std::string::npos) << verified.err;
  const std::string xml = readFile(junit);
  for (const char* says :
       {"image size 30000×30000 → 474×474 px", "image size 8000×8000 → 1014×474 px",
        "activity-expanded-1h02m-dark.json is larger than 1 MiB"}) {
    EXPECT_NE(xml.find(says), std::string::npos) << says << "\n" << xml;
  }
  EXPECT_TRUE(fs::exists(report / "index.html"));
}

}  // namespace
}  // namespace robustness
