#include "workbench/time/strip.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// The captions a sheet draws, in order: one per picture.
std::vector<std::string> captionsOn(const Surface& sheet) {
  std::vector<std::string> captions;
  for (const render::Operation& operation : sheet.drawing.operations()) {
    if (const auto* text = std::get_if<render::DrawText>(&operation)) {
      captions.push_back(text->request.text);
    }
  }
  return captions;
}

TEST(StripPages, KeepEveryPictureInOrderOnPagesADrawingCanTake) {
  struct Case {
    const char* label;
    std::vector<foundation::Size> sizes;
    std::size_t pages;
  };
  const std::vector<foundation::Size> fortnightOfMedium(360, {338, 158});
  std::vector<foundation::Size> tallAmongSmall(20, {158, 158});
  tallAmongSmall[9] = {158, 3000};  // the first of the second row
  const Case cases[] = {
      {"no picture", {}, 1},
      {"a day of small pictures", std::vector<foundation::Size>(24, {158, 158}), 1},
      // Four a row, ten rows a page: the fortnight that made a 36,000-pixel sheet.
      {"a fortnight of medium pictures", fortnightOfMedium, 9},
      {"a row taller than a page", tallAmongSmall, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<Surface> surfaces(c.sizes.size());
    std::vector<StripPicture> pictures;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      surfaces[i].size = c.sizes[i];
      expected.push_back(std::to_string(i));
      pictures.push_back({&surfaces[i], expected.back()});
    }
    const std::vector<Surface> pages = stripPages(pictures, 1600, stripPageHeight);
    EXPECT_EQ(pages.size(), c.pages);
    std::vector<std::string> shown;
    for (const Surface& page : pages) {
      const std::vector<std::string> captions = captionsOn(page);
      shown.insert(shown.end(), captions.begin(), captions.end());
      EXPECT_LE(page.size.width * stripScale, 32767);
      // Only a page of one row (nine small pictures at most) taller than a page may pass it.
      EXPECT_TRUE(page.size.height <= stripPageHeight || captions.size() <= 9)
          << page.size.height << " points, " << captions.size() << " pictures";
    }
    EXPECT_EQ(shown, expected);
  }
}

}  // namespace
}  // namespace host
