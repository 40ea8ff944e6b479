/*
 * Builds the lock screen card and the other Live Activity presentations for one fixed check-in
 * instant and compares their view trees with expected frames, fonts, colours and texts. The
 * fixture switches the shared current locale and time zone to Arabic and Riyadh before each test
 * and restores the former values afterwards, because the formatted times depend on both. The
 * position checks need a laid-out tree with frames, while the text, host value and accessibility
 * checks work on a view that is only resolved.
 */
#include "activity/lock_screen_card.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "activity/check_in_time.hpp"
#include "home/views/palette.hpp"
#include "platform/foundation/date_formatting.hpp"
#include "platform/foundation/locale.hpp"
#include "platform/foundation/time_zone.hpp"
#include "platform/ui/accessibility.hpp"
#include "tests/activity/laid_out_activity.hpp"

namespace toval {
namespace {

using namespace toval::testing;

constexpr double tolerance = 0.01;
const foundation::RGBA white{1, 1, 1, 1};

// 08:02 in Riyadh.
const foundation::Date checkIn = *foundation::Date::fromISO8601("2026-03-01T05:02:00Z");

class LockScreenCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::Locale::setCurrent(foundation::Locale::fromIdentifier("ar"));
    foundation::TimeZone::setCurrent(foundation::TimeZone::fromIdentifier("Asia/Riyadh"));
  }
  void TearDown() override {
    foundation::Locale::setCurrent(savedLocale_);
    foundation::TimeZone::setCurrent(savedZone_);
  }

 private:
  // GoogleTest constructs a new fixture for each test before it calls SetUp, so these initialisers
  // capture the locale and zone while they are still untouched. Captured after setCurrent, they
  // would make TearDown restore the test's own values and leak them into later tests.
  foundation::Locale savedLocale_ = foundation::Locale::current();
  foundation::TimeZone savedZone_ = foundation::TimeZone::current();
};

TEST_F(LockScreenCardTest, BadgeRightTimerLeftWhateverTheDevice) {
  struct Case {
    const char* label;
    ui::LayoutDirection direction;
    ui::ColorScheme scheme;
  };
  const Case cases[] = {
      {"left-to-right device, light", ui::LayoutDirection::leftToRight, ui::ColorScheme::light},
      {"right-to-left device, dark", ui::LayoutDirection::rightToLeft, ui::ColorScheme::dark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The card is drawn 3720 seconds after check-in: 3720 = 3600 + 120, which is the "1:02:00"
    // looked for below. Direction and scheme differ between the cases while the expectations stay
    // the same, so a layout that mirrors with the device fails one of them.
    const LaidOut card =
        layOutLockScreen(presentationsAt(checkIn),
                         environment(checkIn.addingTimeInterval(3720), c.direction, c.scheme));
    const auto& bounds = card.bounds;
    // Sides are given as minX and maxX, not as leading and trailing, since they must not follow
    // the layout direction. The content ends 16 points inside the card's edge.
    const double contentRight = bounds.maxX() - 16;

    const auto circles = nodesOfKind(card.root, "Circle");
    // A fatal assertion, because front() on an empty list would be undefined. It leaves the whole
    // test, so a failure in the first case also skips the second.
    ASSERT_EQ(circles.size(), 1u);
    const auto& badge = circles.front()->frame;
    EXPECT_NEAR(badge.width(), 38, tolerance);
    EXPECT_NEAR(badge.height(), 38, tolerance);
    EXPECT_NEAR(badge.maxX(), contentRight, tolerance);
    EXPECT_NEAR(badge.midY(), bounds.midY(), tolerance);
    // Together with the centring above, this bounds the card's height from below: half of it must
    // hold 14 points of margin and half the badge, 14 + 19 = 33, so the card is at least 66 points
    // high.
    EXPECT_GE(badge.minY(), bounds.minY() + 14 - tolerance);

    const auto* letter = textShowing(card.root, "ت");
    ASSERT_NE(letter, nullptr);
    EXPECT_NEAR(letter->frame.midX(), badge.midX(), tolerance);
    EXPECT_EQ(letter->text->font.size, 19);
    EXPECT_EQ(letter->text->font.weight, ui::Font::Weight::bold);
    EXPECT_EQ(letter->text->color, white);

    const auto* timer = textShowing(card.root, "1:02:00");
    ASSERT_NE(timer, nullptr);
    // The width limit and the left inset belong to the frame around the timer, as the text itself
    // may be narrower. The timer is therefore checked only for being centred in that parent.
    const auto* box = parentOf(card.root, *timer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, "FlexibleFrame");
    EXPECT_LE(box->frame.width(), 84 + tolerance);
    EXPECT_NEAR(box->frame.minX(), bounds.minX() + 16, tolerance);
    EXPECT_NEAR(timer->frame.midX(), box->frame.midX(), tolerance);
    EXPECT_EQ(timer->text->color, rgba(brandMint()));
    EXPECT_EQ(timer->text->font.size, 20);
    EXPECT_EQ(timer->text->font.weight, ui::Font::Weight::bold);

    // The two lines stand left of the badge, aligned on their right edge, 2 points apart.
    const auto* title = textShowing(card.root, "توفال · أنت على رأس العمل");
    ASSERT_NE(title, nullptr);
    const auto* line = textShowing(card.root, "الحضور " + checkInTime(checkIn));
    ASSERT_NE(line, nullptr);
    // Counted from the card's right edge, the text ends after the inset, the badge and the gap: 16
    // + 38 + 12 = 66 points.
    EXPECT_NEAR(title->frame.maxX(), badge.minX() - 12, tolerance);
    EXPECT_NEAR(line->frame.maxX(), badge.minX() - 12, tolerance);
    EXPECT_NEAR(line->frame.minY() - title->frame.maxY(), 2, tolerance);
    // Title and timer share the row, so a long title must still begin to the right of the timer's
    // box.
    EXPECT_GT(title->frame.minX(), box->frame.maxX());
    EXPECT_EQ(title->text->color, white);
    EXPECT_EQ(title->text->font.size, 15);
    EXPECT_EQ(title->text->font.weight, ui::Font::Weight::bold);
    EXPECT_EQ(line->text->color, (foundation::RGBA{1, 1, 1, 0.72}));
    EXPECT_EQ(line->text->font.size, 12);
    EXPECT_EQ(line->text->font.weight, ui::Font::Weight::regular);
  }
}

TEST_F(LockScreenCardTest, CheckInLinesShowTheShortTimeOfTheUsersLocaleAndZone) {
  struct Case {
    const char* locale;
    const char* hoursAndMinutes;  // 08:02 in Riyadh, in the locale's digits
  };
  const Case cases[] = {{"en_US", "8:02"}, {"ar", "٨:٠٢"}};
  const auto zone = foundation::TimeZone::fromIdentifier("Asia/Riyadh");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const auto locale = foundation::Locale::fromIdentifier(c.locale);
    // Replaces the Arabic locale from SetUp for this case; TearDown still restores the one saved
    // before the test.
    foundation::Locale::setCurrent(locale);
    // The expected text is formatted with an explicit locale and zone, whereas presentationsAt
    // gets only the instant. The search for known digits then ties that text to a fixed value, so
    // a formatter that is wrong on both sides cannot pass.
    const std::string time = foundation::formatted(checkIn, foundation::DateStyle::omitted,
                                                   foundation::TimeStyle::shortened, locale, zone);
    EXPECT_NE(time.find(c.hoursAndMinutes), std::string::npos) << time;

    const auto presentations = presentationsAt(checkIn);
    const auto env = environment(checkIn);
    std::vector<std::string> lockScreenTexts;
    const ui::ResolvedView lockScreen = ui::resolve(presentations.lockScreen, env);
    for (const auto* text : texts(lockScreen.root)) {
      lockScreenTexts.push_back(text->string);
    }
    // Guards the index below. The third text is the check-in line; the letter, the title and the
    // timer make up the other three.
    ASSERT_EQ(lockScreenTexts.size(), 4u);
    EXPECT_EQ(lockScreenTexts[2], "الحضور " + time);

    ASSERT_TRUE(presentations.expandedBottom.has_value());
    const ui::ResolvedView expandedBottom =
        ui::resolve(presentations.expandedBottom->content,
                    drawnEnvironment(host::ActivityPresentation::expanded, env));
    const auto bottom = texts(expandedBottom.root);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_EQ(bottom.front()->string, "أنت على رأس العمل · الحضور " + time);
  }
}

TEST_F(LockScreenCardTest, HostGetsANavyTintAndWhiteActionsInEitherScheme) {
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    const ui::ResolvedView resolved =
        ui::resolve(presentationsAt(checkIn).lockScreen,
                    environment(checkIn, ui::LayoutDirection::leftToRight, scheme));
    // The .0 in each divisor keeps the division in floating point; 13 / 255 in integers would be
    // 0.
    EXPECT_EQ(resolved.hostValues.activityBackgroundTint,
              (foundation::RGBA{13 / 255.0, 18 / 255.0, 28 / 255.0, 0.88}));
    EXPECT_EQ(resolved.hostValues.activitySystemActionForegroundColor, white);
  }
}

TEST_F(LockScreenCardTest, AssistiveTechnologiesReadTheLinesAndTimerButNotTheBadge) {
  const ui::ResolvedView resolved =
      ui::resolve(LockScreenCard{checkIn}, environment(checkIn.addingTimeInterval(59)));
  std::vector<std::string> labels;
  for (const auto& element : ui::accessibilityElements(resolved.root)) {
    labels.push_back(element.label);
  }
  // The whole list is compared, so the badge's letter would show up as an extra label, and a
  // changed reading order fails too. After 59 seconds the timer has no hours part and reads
  // "0:59".
  EXPECT_EQ(labels, (std::vector<std::string>{"توفال · أنت على رأس العمل",
                                              "الحضور " + checkInTime(checkIn), "0:59"}));
}

}  // namespace
}  // namespace toval
