/*
 * Checks that a typed activity configuration survives its conversion to the type-erased
 * description a host works with. Two small attribute types supply the states, and the
 * configuration's closures build views that name the state they were given. A test hands the
 * description a state record as JSON text, which is decoded and passed to those closures, and then
 * resolves the resulting views back to their strings. Other tests cover region order and
 * duplicates, writing a record from an instant, the trimming of type names and the colours meant
 * for the host.
 */
#include "platform/activitykit/activity_configuration.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/activitykit/activity_modifiers.hpp"
#include "platform/activitykit/dynamic_island.hpp"
#include "platform/foundation/keyed_record.hpp"
#include "platform/ui/resolved_view.hpp"

namespace parcels {

// A small activity of its own: a parcel's delivery stage.
struct ParcelAttributes {
  struct ContentState {
    std::string stage;

    // The key must match the one decode reads. The decoding error cases below also expect "stage"
    // as the reported key, so renaming it means changing both functions and that table.
    void encode(foundation::KeyedEncodingContainer& container) const {
      container.encode(stage, "stage");
    }
    static ContentState decode(const foundation::KeyedDecodingContainer& container) {
      return {container.decodeString("stage")};
    }
    friend bool operator==(const ContentState&, const ContentState&) = default;
  };

  // The attributes have no fields of their own, so nothing is written, and decode ignores its
  // record and returns an empty value whatever the text holds.
  void encode(foundation::KeyedEncodingContainer& /*container*/) const {}
  static ParcelAttributes decode(const foundation::JSONDecoder& /*decoder*/,
                                 std::string_view /*record*/) {
    return {};
  }
};

// An activity whose state is one instant.
struct ShiftAttributes {
  struct ContentState {
    // A lone Date field sets this state apart from the parcel's string state: a record can be
    // written from an instant here but not there, which the stateRecordAt test relies on.
    foundation::Date start;

    void encode(foundation::KeyedEncodingContainer& container) const {
      container.encode(start, "start");
    }
    static ContentState decode(const foundation::KeyedDecodingContainer& container) {
      return {container.decodeDate("start")};
    }
    friend bool operator==(const ContentState&, const ContentState&) = default;
  };

  void encode(foundation::KeyedEncodingContainer& /*container*/) const {}
  static ShiftAttributes decode(const foundation::JSONDecoder& /*decoder*/,
                                std::string_view /*record*/) {
    return {};
  }
};

}  // namespace parcels

// Hashes the one field that the defaulted equality compares, so equal states hash alike. A field
// added to the state has to be kept in step here. The specialisation must also come before the
// first code that would instantiate std::hash for this type.
template <>
struct std::hash<parcels::ParcelAttributes::ContentState> {
  std::size_t operator()(const parcels::ParcelAttributes::ContentState& state) const noexcept {
    return std::hash<std::string>{}(state.stage);
  }
};
template <>
struct std::hash<parcels::ShiftAttributes::ContentState> {
  std::size_t operator()(const parcels::ShiftAttributes::ContentState& state) const noexcept {
    return std::hash<foundation::Date>{}(state.start);
  }
};

namespace {

using activitykit::ActivityConfiguration;
using activitykit::DynamicIsland;
using activitykit::DynamicIslandExpandedContent;
using activitykit::DynamicIslandExpandedRegion;
using Position = activitykit::DynamicIslandExpandedRegionPosition;
using parcels::ParcelAttributes;
using ParcelContext = activitykit::ActivityViewContext<ParcelAttributes>;

// Has to stay a bare text view: shownText looks for the string in the root payload, and any
// container around it would give the fallback string instead.
ui::View label(std::string text) {
  return ui::Text::verbatim(std::move(text));
}

// The string a view shows, for views made by `label`.
std::string shownText(const ui::View& view) {
  const ui::ResolvedView resolved = ui::resolve(view, ui::EnvironmentValues{});
  // get_if gives null for any other payload, so a view of the wrong kind shows up as a readable
  // mismatch rather than an exception from std::get.
  const auto* text = std::get_if<ui::ResolvedText>(&resolved.root.payload);
  return text ? text->string : "(not a text)";
}

// Regions written bottom first and without a trailing one, each naming itself and the state it saw.
ActivityConfiguration<ParcelAttributes> parcelConfiguration() {
  return ActivityConfiguration<ParcelAttributes>(
      [](const ParcelContext& context) { return label("lock " + context.state.stage); },
      [](const ParcelContext& context) {
        // The inner closures copy the context instead of referring to it, so they stay valid if
        // they are run after this lambda has returned.
        return DynamicIsland(
            [context] {
              // The priorities 3, 1 and -2 all differ, so a region that ends up with another
              // region's priority is caught, and so is one whose negative priority is clamped.
              return DynamicIslandExpandedContent{
                  DynamicIslandExpandedRegion(
                      Position::bottom, 3,
                      [context] { return label("bottom " + context.state.stage); }),
                  DynamicIslandExpandedRegion(Position::leading, 1,
                                              [] { return label("leading"); }),
                  DynamicIslandExpandedRegion(Position::center, -2, [] { return label("center"); }),
              };
            },
            [] { return label("compact leading"); },
            [context] { return label("compact trailing " + context.state.stage); },
            [] { return label("minimal"); });
      });
}

TEST(ActivityConfigurationTest, ErasedPresentationsKeepEveryRegionInItsPlace) {
  // The conversion to the description drops the attribute type. From here on, the state can only
  // go in as a JSON record.
  const widgetkit::ActivityWidgetDescription description = parcelConfiguration();
  // The record is decoded once more into a ContentState, whose stage the closures append to their
  // own names: "lock " becomes "lock out for delivery".
  const widgetkit::ActivityPresentations presentations =
      description.presentations(R"({"stage":"out for delivery"})");

  EXPECT_EQ(shownText(presentations.lockScreen), "lock out for delivery");
  // Asserted rather than expected, because the next lines dereference the optional and an empty
  // one must end the test first.
  ASSERT_TRUE(presentations.expandedLeading.has_value());
  EXPECT_EQ(shownText(presentations.expandedLeading->content), "leading");
  EXPECT_EQ(presentations.expandedLeading->priority, 1);
  ASSERT_TRUE(presentations.expandedCenter.has_value());
  EXPECT_EQ(shownText(presentations.expandedCenter->content), "center");
  EXPECT_EQ(presentations.expandedCenter->priority, -2);
  ASSERT_TRUE(presentations.expandedBottom.has_value());
  EXPECT_EQ(shownText(presentations.expandedBottom->content), "bottom out for delivery");
  EXPECT_EQ(presentations.expandedBottom->priority, 3);
  // A region that was not written must be absent, not present with an empty view.
  EXPECT_FALSE(presentations.expandedTrailing.has_value());
  EXPECT_EQ(shownText(presentations.compactLeading), "compact leading");
  EXPECT_EQ(shownText(presentations.compactTrailing), "compact trailing out for delivery");
  EXPECT_EQ(shownText(presentations.minimal), "minimal");
  EXPECT_EQ(description.attributesType, "ParcelAttributes");
}

TEST(ActivityConfigurationTest, ExpandedContentKeepsTheOrderRegionsWereWrittenIn) {
  // The order trailing, bottom, leading differs from the reading order of the positions, so
  // content that sorted or regrouped its regions would fail.
  const DynamicIslandExpandedContent content{
      DynamicIslandExpandedRegion(Position::trailing, 0, [] { return label("t"); }),
      DynamicIslandExpandedRegion(Position::bottom, 0, [] { return label("b"); }),
      DynamicIslandExpandedRegion(Position::leading, 0, [] { return label("l"); }),
  };
  std::vector<Position> positions;
  for (const auto& region : content.regions()) positions.push_back(region.position());
  EXPECT_EQ(positions, (std::vector{Position::trailing, Position::bottom, Position::leading}));
}

TEST(ActivityConfigurationTest, TwoRegionsAtOnePositionAreRefusedByName) {
  try {
    // The two leading regions have the bottom one between them, so a check that compared only
    // neighbours would miss the duplicate. Their priorities differ too, which must not make them
    // count as distinct.
    const DynamicIslandExpandedContent content{
        DynamicIslandExpandedRegion(Position::leading, 0, [] { return label("first"); }),
        DynamicIslandExpandedRegion(Position::bottom, 0, [] { return label("b"); }),
        DynamicIslandExpandedRegion(Position::leading, 1, [] { return label("second"); }),
    };
    // FAIL records the failure and returns, so this line is reached only if the constructor did
    // not throw.
    FAIL() << "two leading regions were accepted";
  } catch (const std::invalid_argument& error) {
    // Only the position's name is looked for, which leaves the rest of the message free to change.
    EXPECT_NE(std::string(error.what()).find("leading"), std::string::npos) << error.what();
  }
}

// The host reports a bad state record with the decoder's own error, so it must arrive as thrown.
TEST(ActivityConfigurationTest, StateRecordsThatDoNotDecodePassTheDecoderErrorUnchanged) {
  using Kind = foundation::DecodingError::Kind;
  struct Case {
    const char* label;
    const char* record;
    Kind kind;
    // Empty where the failure belongs to the whole record, as with an array or text that is not
    // JSON, rather than to one key.
    std::optional<std::string> key;
  };
  // The first record has "stages", so a near match must still count as a missing key. A null is
  // told apart from a wrong type: it gives valueNotFound, while the number 4 gives typeMismatch.
  const Case cases[] = {
      {"no stage", R"({"stages":"out"})", Kind::keyNotFound, "stage"},
      {"a number", R"({"stage":4})", Kind::typeMismatch, "stage"},
      {"null", R"({"stage":null})", Kind::valueNotFound, "stage"},
      {"an array", R"(["out"])", Kind::typeMismatch, std::nullopt},
      {"not JSON", "stage: out", Kind::dataCorrupted, std::nullopt},
      {"empty", "", Kind::dataCorrupted, std::nullopt},
  };
  const widgetkit::ActivityWidgetDescription description = parcelConfiguration();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string direct;
    try {
      // Decodes the record without the configuration, to obtain the message that the erased path
      // must repeat.
      ParcelAttributes::ContentState::decode(foundation::JSONDecoder().container(c.record));
    } catch (const foundation::DecodingError& error) {
      direct = error.what();
    }
    try {
      description.presentations(c.record);
      // ADD_FAILURE does not return, so the remaining cases still run after one that decoded.
      ADD_FAILURE() << "decoded";
    } catch (const foundation::DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.key(), c.key);
      // Because direct is a std::string, this compares the characters and not two pointers.
      EXPECT_EQ(error.what(), direct);
    }
  }
}

TEST(ActivityConfigurationTest, StatesMadeFromOneInstantCanBeWrittenFromIt) {
  const widgetkit::ActivityWidgetDescription shift =
      ActivityConfiguration<parcels::ShiftAttributes>(
          [](const auto&) { return label("lock"); },
          [](const auto&) {
            return DynamicIsland([] { return DynamicIslandExpandedContent{}; },
                                 [] { return label("cl"); }, [] { return label("ct"); },
                                 [] { return label("m"); });
          });
  ASSERT_TRUE(shift.stateRecordAt);
  // The half second must survive: the number is written in full, without an exponent or rounding
  // to whole seconds.
  EXPECT_EQ(shift.stateRecordAt(foundation::Date(756000000.5)), R"({"start":756000000.5})");
  // Feeds a written record back in, so the writer's output must be readable by the same
  // description. With no regions given, the bottom one stays empty.
  EXPECT_FALSE(shift.presentations(shift.stateRecordAt(foundation::Date(0))).expandedBottom);

  const widgetkit::ActivityWidgetDescription parcel = parcelConfiguration();
  // A stage cannot be made from an instant, so the description offers no writer, and callers have
  // to test for one before calling it.
  EXPECT_FALSE(parcel.stateRecordAt);
}

TEST(ActivityConfigurationTest, TypeNamesLoseTheirScopesButNotTheirArguments) {
  struct Case {
    const char* qualified;
    const char* expected;
  };
  // Only scopes ahead of the argument list are dropped. Cutting the last name at its final "::"
  // would leave "Item>" instead of "Box<c::Item>".
  const Case cases[] = {
      {"toval::TovalAttendanceAttributes", "TovalAttendanceAttributes"},
      {"Plain", "Plain"},
      {"a::b::Box<c::Item>", "Box<c::Item>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(activitykit::detail::unqualifiedTypeName(c.qualified), c.expected) << c.qualified;
  }
}

TEST(ActivityModifiersTest, HostValuesReachTheResolvedViewInTheirFields) {
  const ui::Color tint = ui::Color(ui::Color::RGBColorSpace::sRGB, 0.2, 0.4, 0.6).opacity(0.5);
  // One modifier wraps the other, so the outer one must add its value without losing the inner
  // one's.
  const ui::View view = activitykit::activitySystemActionForegroundColor(
      activitykit::activityBackgroundTint(label("card"), tint), ui::Color::white());
  // Both colours are fixed, so the light and dark schemes must resolve to the same values. The
  // tint's opacity arrives as the alpha, 0.5.
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    ui::EnvironmentValues environment;
    environment.colorScheme = scheme;
    const ui::ResolvedView resolved = ui::resolve(view, environment);
    EXPECT_EQ(resolved.hostValues.activityBackgroundTint, (foundation::RGBA{0.2, 0.4, 0.6, 0.5}));
    EXPECT_EQ(resolved.hostValues.activitySystemActionForegroundColor,
              (foundation::RGBA{1, 1, 1, 1}));
  }
}

}  // namespace
