#include "workbench/gate/tree_difference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "workbench/output/json_text.hpp"

namespace host {
namespace {

using nlohmann::json;

json text(const char* shown, double x, double y, const char* color = "#000000FF") {
  return {{"kind", "Text"},
          {"frame", {{"x", x}, {"y", y}, {"width", 30}, {"height", 20}}},
          {"text", shown},
          {"color", color},
          {"font", {{"size", 17}, {"weight", "semibold"}}}};
}

json stack(const char* kind, double x, std::vector<json> children) {
  return {{"kind", kind},
          {"frame", {{"x", x}, {"y", 0}, {"width", 100}, {"height", 40}}},
          {"children", children}};
}

json documentValue(const json& tree, const char* url) {
  return {{"size", {{"width", 158}, {"height", 158}}},
          {"url", url},
          {"tree", tree},
          {"accessibility", json::array({{{"label", "18"}}})},
          {"hostValues", json::object()}};
}

// A reference as its file holds it.
std::string document(const json& tree, const char* url = "toval://attendance") {
  return documentValue(tree, url).dump();
}

// A document as the gate draws it.
nlohmann::ordered_json drawn(const json& tree, const char* url = "toval://attendance") {
  return nlohmann::ordered_json(documentValue(tree, url));
}

TEST(TreeDifferences, NameWhatChangedInWords) {
  const json reference = stack("HStack", 0, {text("18", 10, 0), text("يوم", 50, 0)});
  json recoloured = text("يوم", 50, 0, "#46D3B0FF");
  json bigger = text("18", 10, 0);
  bigger["font"] = {{"size", 20}, {"weight", "bold"}};
  struct Case {
    const char* label;
    json actual;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"nothing", reference, {}},
      {"a text",
       stack("HStack", 0, {text("19", 10, 0), text("يوم", 50, 0)}),
       {"Text \"18\" → \"19\""}},
      {"a move",
       stack("HStack", 0, {text("18", 8, 0), text("يوم", 50, 1.5)}),
       {"frame of Text \"18\" moved 2 pt left", "frame of Text \"يوم\" moved 1.5 pt down"}},
      // Children that move with their stack are not named again.
      {"the stack moved",
       stack("HStack", 4, {text("18", 14, 0), text("يوم", 54, 0)}),
       {"frame of HStack moved 4 pt right"}},
      {"a colour",
       stack("HStack", 0, {text("18", 10, 0), recoloured}),
       {"colour of Text \"يوم\" #000000FF → #46D3B0FF"}},
      {"a font",
       stack("HStack", 0, {bigger, text("يوم", 50, 0)}),
       {"font of Text \"18\" 17 semibold → 20 bold"}},
      {"a child added first",
       stack("HStack", 0, {stack("ZStack", 0, {}), text("18", 10, 0), text("يوم", 50, 0)}),
       {"ZStack added in HStack"}},
      {"a child removed",
       stack("HStack", 0, {text("يوم", 50, 0)}),
       {"Text \"18\" removed from HStack"}},
      {"another kind",
       stack("VStack", 0, {text("18", 10, 0), text("يوم", 50, 0)}),
       {"HStack → VStack"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(treeDifferences(document(reference), drawn(c.actual)), c.expected) << c.label;
  }
}

TEST(TreeDifferences, NameTheSurfaceAroundTheTreeAndStopAtTheirMost) {
  const json tree = stack("HStack", 0, {});
  EXPECT_EQ(treeDifferences(document(tree), drawn(tree, "toval://leave")),
            (std::vector<std::string>{"url toval://attendance → toval://leave"}));

  std::vector<json> many, moved;
  for (int i = 0; i < 40; ++i) {
    many.push_back(text("x", i, 0));
    moved.push_back(text("x", i, 3));
  }
  const auto lines =
      treeDifferences(document(stack("HStack", 0, many)), drawn(stack("HStack", 0, moved)), 5);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.back(), "and 35 more");

  EXPECT_THROW(treeDifferences("{\"size\": 1", drawn(tree)), std::invalid_argument);
  EXPECT_THROW(treeDifferences("[]", drawn(tree)), std::invalid_argument);
}

// The drawn document is compared as its file reads back, without printing it to parse it again: a
// text that is not UTF-8 is the U+FFFD its reference was printed with, and a coordinate that is
// not a number the null it was printed as.
TEST(TreeDifferences, CompareTheDrawnDocumentAsItsFileReadsBack) {
  nlohmann::ordered_json actual = drawn(stack("HStack", 0, {text("\xff\xe2\x9c", 10, 0)}));
  actual["tree"]["frame"]["x"] = std::nan("");
  EXPECT_EQ(treeDifferences(printedJson(actual), actual), std::vector<std::string>{});
  EXPECT_EQ(treeDifferences(document(stack("HStack", 0, {text("\uFFFD", 10, 0)})), actual),
            (std::vector<std::string>{"Text \"\uFFFD\" → \"\uFFFD\uFFFD\""}));
}

}  // namespace
}  // namespace host
