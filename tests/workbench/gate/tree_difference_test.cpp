/*
 * Compares small hand-built widget documents and checks what the comparison reports, as lines of
 * words and as edits with an aspect and values. The helpers nest: text and stack build nodes,
 * documentValue wraps a tree in the members around it, and the result is either printed to stand
 * for a reference file or kept as ordered JSON to stand for a fresh drawing. The earlier tests
 * change one thing at a time and expect the exact list back. The later ones feed in odd bytes, odd
 * types, deep nesting and unreadable input, to separate what must be compared from what must be
 * refused with std::invalid_argument.
 */
#include "workbench/gate/tree_difference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "workbench/output/json_text.hpp"

namespace host {
namespace {

using nlohmann::json;

// Width, height and font stay the same whatever is shown, so two nodes made with different strings
// differ in their text alone. Tests that need another font overwrite that member afterwards.
json text(const char* shown, double x, double y, const char* color = "#000000FF") {
  return {{"kind", "Text"},
          {"frame", {{"x", x}, {"y", y}, {"width", 30}, {"height", 20}}},
          {"text", shown},
          {"color", color},
          {"font", {{"size", 17}, {"weight", "semibold"}}}};
}

// The frame does not follow the children, so adding or removing one leaves the stack's own frame
// unchanged. Coordinates are not relative to the parent: a test that moves a stack must shift its
// children's x by the same amount.
json stack(const char* kind, double x, std::vector<json> children) {
  return {{"kind", kind},
          {"frame", {{"x", x}, {"y", 0}, {"width", 100}, {"height", 40}}},
          {"children", children}};
}

// The accessibility label stays "18" whatever the tree holds, so a changed text in the tree yields
// one difference and not a second one for the label.
json documentValue(const json& tree, const char* url) {
  return {{"size", {{"width", 158}, {"height", 158}}},
          {"url", url},
          {"tree", tree},
          {"accessibility", json::array({{{"label", "18"}}})},
          {"hostValues", json::object()}};
}

// A reference as its file holds it.
std::string document(const json& tree, const char* url = "toval://attendance") {
  // dump() throws on a string that is not valid UTF-8, so trees with broken bytes have to go
  // through drawn() and printedJson instead.
  return documentValue(tree, url).dump();
}

// A document as the gate draws it.
nlohmann::ordered_json drawn(const json& tree, const char* url = "toval://attendance") {
  // Nothing is printed here, so broken bytes and NaN reach the comparison as they are.
  return nlohmann::ordered_json(documentValue(tree, url));
}

TEST(TreeDifferences, NameWhatChangedInWords) {
  // Every case below is compared with this one tree: "18" at x 10 and "يوم" at x 50, both at y 0.
  const json reference = stack("HStack", 0, {text("18", 10, 0), text("يوم", 50, 0)});
  json recoloured = text("يوم", 50, 0, "#46D3B0FF");
  json bigger = text("18", 10, 0);
  bigger["font"] = {{"size", 20}, {"weight", "bold"}};
  struct Case {
    const char* label;
    json actual;
    std::vector<std::string> expected;
  };
  // Each expected list is complete and in order. In the move case "18" goes from x 10 to 8, hence
  // 2 pt left, and "يوم" from y 0 to 1.5, hence 1.5 pt down. The child added first pushes both
  // texts one place along, yet only the ZStack may be named, so children cannot be paired by index
  // alone.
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

// Each edit says beside its words whether it changes what is shown, and from what to what, so
// that snapshots that change alike can be told apart from those that merely move.
TEST(TreeDifferences, EditsSayWhatAspectChangedAndItsValues) {
  using Aspect = TreeEdit::Aspect;
  const json reference = stack("HStack", 0, {text("18", 10, 0), text("يوم", 50, 0)});
  // Only the weight differs from the reference here, and only the size in the next node, because
  // the two fall under different aspects.
  json heavier = text("18", 10, 0);
  heavier["font"] = {{"size", 17}, {"weight", "bold"}};
  json smaller = text("18", 10, 0);
  smaller["font"] = {{"size", 15}, {"weight", "semibold"}};
  struct Case {
    const char* label;
    json actual;
    Aspect aspect;
    // Both are empty for geometry. An added node has only a "to" and a removed one only a "from".
    std::string from, to;
  };
  const Case cases[] = {
      {"a text", stack("HStack", 0, {text("19", 10, 0), text("يوم", 50, 0)}), Aspect::text, "18",
       "19"},
      {"a colour", stack("HStack", 0, {text("18", 10, 0), text("يوم", 50, 0, "#46D3B0FF")}),
       Aspect::colour, "#000000FF", "#46D3B0FF"},
      {"a weight", stack("HStack", 0, {heavier, text("يوم", 50, 0)}), Aspect::weight, "semibold",
       "bold"},
      // A text scaled down to fit follows its room, as a frame does.
      {"a size alone", stack("HStack", 0, {smaller, text("يوم", 50, 0)}), Aspect::geometry, "", ""},
      {"a move", stack("HStack", 0, {text("18", 8, 0), text("يوم", 50, 0)}), Aspect::geometry, "",
       ""},
      {"a node added",
       stack("HStack", 0, {text("18", 10, 0), text("يوم", 50, 0), text("!", 90, 0)}), Aspect::added,
       "", "Text \"!\""},
      {"a node removed", stack("HStack", 0, {text("18", 10, 0)}), Aspect::removed, "Text \"يوم\"",
       ""},
      {"another kind", stack("VStack", 0, {text("18", 10, 0), text("يوم", 50, 0)}), Aspect::kind,
       "HStack", "VStack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto edits = treeEdits(document(reference), document(c.actual));
    // Stops the test here on a wrong count, since edits[0] is read next and would be out of range
    // on an empty list.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].aspect, c.aspect);
    EXPECT_EQ(edits[0].from, c.from);
    EXPECT_EQ(edits[0].to, c.to);
    // Geometry is the one aspect among these cases that does not count as content; a change of
    // size from 17 to 15 therefore does not, while a change of weight does.
    EXPECT_EQ(isContent(edits[0].aspect), c.aspect != Aspect::geometry);
    EXPECT_EQ(std::vector<std::string>{edits[0].words},
              treeDifferences(document(reference), document(c.actual)));
  }

  // Labels and links, around the tree.
  json relabelled = json::parse(document(reference, "toval://leave"));
  // The tree is left alone, so the link and the label are the only two edits, and the link is
  // expected first.
  relabelled["accessibility"][0]["label"] = "19";
  const auto around = treeEdits(document(reference), relabelled.dump());
  ASSERT_EQ(around.size(), 2u);
  EXPECT_EQ(around[0], (TreeEdit{Aspect::link, "toval://attendance", "toval://leave",
                                 "url toval://attendance → toval://leave"}));
  EXPECT_EQ(around[1],
            (TreeEdit{Aspect::label, "18", "19", "accessibility label \"18\" → \"19\""}));
}

// A reference written before the documents carried their shape's version, or after it went up,
// does not differ by it: only what is drawn and said does.
TEST(TreeDifferences, TheSchemaVersionIsNotCompared) {
  const json tree = stack("HStack", 0, {text("18", 10, 0)});
  json versioned = json::parse(document(tree));
  versioned["schemaVersion"] = 1;
  json later = versioned;
  later["schemaVersion"] = 2;
  EXPECT_TRUE(treeDifferences(document(tree), versioned.dump()).empty());
  EXPECT_TRUE(treeDifferences(versioned.dump(), document(tree)).empty());
  EXPECT_TRUE(treeDifferences(versioned.dump(), later.dump()).empty());
  // Any other key still counts.
  later["hostValues"] = {{"activityBackgroundTint", "#000000FF"}};
  // The versions still differ here, 1 against 2, so the single line also shows that the version
  // stays unnamed beside a real change.
  EXPECT_EQ(treeDifferences(versioned.dump(), later.dump()),
            (std::vector<std::string>{"hostValues changed"}));
}

TEST(TreeDifferences, NameTheSurfaceAroundTheTreeAndStopAtTheirMost) {
  const json tree = stack("HStack", 0, {});
  EXPECT_EQ(treeDifferences(document(tree), drawn(tree, "toval://leave")),
            (std::vector<std::string>{"url toval://attendance → toval://leave"}));

  // Every child moves from y 0 to y 3 while the stack's frame stays put, so no move is covered by
  // the parent's and there are 40 differences to report.
  std::vector<json> many, moved;
  for (int i = 0; i < 40; ++i) {
    many.push_back(text("x", i, 0));
    moved.push_back(text("x", i, 3));
  }
  // With a most of 5, five lines are kept and a sixth counts the rest: 40 - 5 = 35.
  const auto lines =
      treeDifferences(document(stack("HStack", 0, many)), drawn(stack("HStack", 0, moved)), 5);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.back(), "and 35 more");

  // The first text is cut short and does not parse; the second parses but is a list where an
  // object is needed. Both end in the same exception type.
  EXPECT_THROW(treeDifferences("{\"size\": 1", drawn(tree)), std::invalid_argument);
  EXPECT_THROW(treeDifferences("[]", drawn(tree)), std::invalid_argument);
}

// The drawn document is compared as its file reads back, without printing it to parse it again: a
// text that is not UTF-8 is the U+FFFD its reference was printed with, and a coordinate that is
// not a number the null it was printed as.
TEST(TreeDifferences, CompareTheDrawnDocumentAsItsFileReadsBack) {
  // The byte ff can never occur in UTF-8, and e2 9c is the start of a three-byte character without
  // its end. Each becomes one U+FFFD, so three bytes read back as two characters, as the last
  // expectation spells out.
  nlohmann::ordered_json actual = drawn(stack("HStack", 0, {text("\xff\xe2\x9c", 10, 0)}));
  // NaN is unequal even to itself, so comparing the raw numbers would report a difference between
  // a document and its own printout.
  actual["tree"]["frame"]["x"] = std::nan("");
  EXPECT_EQ(treeDifferences(printedJson(actual), actual), std::vector<std::string>{});
  // The reference has x 0 where the drawn stack has no number, yet only the text is expected to be
  // named.
  EXPECT_EQ(treeDifferences(document(stack("HStack", 0, {text("\uFFFD", 10, 0)})), actual),
            (std::vector<std::string>{"Text \"\uFFFD\" → \"\uFFFD\uFFFD\""}));
}

// A reference may hold anything where the gate wrote an object, a text or a number: whatever it
// holds is compared without throwing, in lines of a readable length.
TEST(TreeDifferences, AReferenceOfAnyShapeIsComparedInShortLines) {
  const json actual = stack("HStack", 0, {text("18", 10, 0), text("يوم", 50, 0)});
  const std::string megabyte(1 << 20, 'x');
  // Gives each member a type other than the one text() writes, and adds a fill, which text() does
  // not have.
  const auto withMembers = [&](json node) {
    node["frame"] = "x";
    node["font"] = json::array({1});
    node["color"] = json::object({{"a", 1}});
    node["fill"] = 5;
    node["text"] = json::object({{"a", json::array({1, 2})}});
    return node;
  };
  // Children that are not objects at all: a number, a null and, from the next line, a list.
  json everyMember = stack("HStack", 0, {withMembers(text("18", 10, 0)), json(7), json()});
  everyMember["children"].push_back(json::array({json::object({{"kind", "Text"}})}));
  json childrenObject = stack("HStack", 0, {});
  childrenObject["children"] = json::object({{"kind", "Text"}});
  // As deep as an inspect document may be, in a member the comparison copies and compares.
  json deep = stack("HStack", 0, {text("18", 10, 0), text("يوم", 50, 0)});
  // The innermost list plus 1,990 around it make 1,991 levels. The document, its tree, the
  // children and the node add four, which gives 1,995 and stays under the 2,008 levels named in
  // the refusal test below.
  json nestedText = json::array();
  for (int level = 0; level < 1990; ++level) nestedText = json::array({nestedText});
  deep["children"][0]["text"] = nestedText;

  struct Case {
    const char* label;
    std::string reference;
  };
  const Case cases[] = {
      {"a kind that is a number", document(json::object({{"kind", 5}}))},
      {"a tree of one text", document(text("18", 10, 0))},
      {"members of every other type", document(everyMember)},
      {"children that are an object", document(childrenObject)},
      {"a megabyte of text",
       document(stack("HStack", 0, {text(megabyte.c_str(), 10, 0), text("يوم", 50, 0)}))},
      {"a megabyte of kind", document(stack(megabyte.c_str(), 0, {}))},
      {"a text nested 1,990 deep", document(deep)},
      {"accessibility of other types",
       json{{"size", json::object()},
            {"url", json::array({1})},
            {"tree", actual},
            {"accessibility", json::array({5, {{"label", 3}}, "x", {{"label", megabyte}}})},
            {megabyte, 1}}
           .dump()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> lines;
    // The assignment sits inside the macro so that the lines outlive it for the checks below.
    ASSERT_NO_THROW(lines = treeDifferences(c.reference, drawn(actual)));
    EXPECT_FALSE(lines.empty());
    // The size is in bytes, and must hold even where the reference carries a megabyte. The failure
    // message is cut too, so that it cannot print that megabyte.
    for (const std::string& line : lines) EXPECT_LT(line.size(), 300u) << line.substr(0, 300);
    EXPECT_TRUE(isInspectionDocument(c.reference));
  }
}

TEST(TreeDifferences, WhatIsNoInspectDocumentSaysSo) {
  // The drawn side is well formed in every case, so each exception comes from the reference.
  const nlohmann::ordered_json actual = drawn(stack("HStack", 0, {}));
  struct Case {
    const char* label;
    std::string reference;
    const char* says;
  };
  // A numeric kind is compared without complaint in the test above, where size and accessibility
  // stand beside the tree; the first case here has neither. The repeated key needs a check of its
  // own, as the JSON library by default accepts it and keeps one value.
  const Case cases[] = {
      {"a tree of the wrong type", R"({"tree": {"kind": 5}})", "not an inspect document"},
      {"a tree that is a number", R"({"size": {}, "tree": 5, "accessibility": []})",
       "not an inspect document"},
      {"accessibility that is no list", R"({"size": {}, "tree": {}, "accessibility": {}})",
       "not an inspect document"},
      {"nested 100,000 deep",
       "{\"size\": {}, \"accessibility\": [], \"tree\": {\"text\": " + std::string(100000, '[') +
           std::string(100000, ']') + "}}",
       "nested deeper than 2008 levels"},
      {"a key given twice", R"({"size": {}, "tree": {}, "tree": {}, "accessibility": []})",
       "the key \"tree\" is given twice"},
      {"a number beyond a double", R"({"size": {"width": 1e999}, "tree": {}, "accessibility": []})",
       "beyond the range of a double"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      treeDifferences(c.reference, actual);
      ADD_FAILURE() << "compared";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
    // The predicate has to agree with the comparison: false for each text refused here, true for
    // each one compared in the test before.
    EXPECT_FALSE(isInspectionDocument(c.reference));
  }
}

}  // namespace
}  // namespace host
