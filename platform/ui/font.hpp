#pragma once

// Font values. Text styles follow the user's text size; fixed-size system fonts do not.

#include <optional>
#include <string_view>
#include <variant>

namespace ui {

// The user's text size (Dynamic Type).
enum class DynamicTypeSize {
  xSmall,
  small,
  medium,
  large,
  xLarge,
  xxLarge,
  xxxLarge,
  accessibility1,
  accessibility2,
  accessibility3,
  accessibility4,
  accessibility5,
};

std::optional<DynamicTypeSize> dynamicTypeSizeNamed(std::string_view name);
std::string_view nameOf(DynamicTypeSize size);

class Font {
 public:
  enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2,
  };
  enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
  // Font.Design; `default` is a C++ keyword, so the plain design is `standard`.
  enum class Design { standard, rounded, monospaced, serif };

  static Font largeTitle() { return Font(TextStyle::largeTitle); }
  static Font title() { return Font(TextStyle::title); }
  static Font title2() { return Font(TextStyle::title2); }
  static Font title3() { return Font(TextStyle::title3); }
  static Font headline() { return Font(TextStyle::headline); }
  static Font subheadline() { return Font(TextStyle::subheadline); }
  static Font body() { return Font(TextStyle::body); }
  static Font callout() { return Font(TextStyle::callout); }
  static Font footnote() { return Font(TextStyle::footnote); }
  static Font caption() { return Font(TextStyle::caption); }
  static Font caption2() { return Font(TextStyle::caption2); }

  // Font.system(size:weight:design:)
  static Font system(double size, std::optional<Weight> weight = std::nullopt,
                     std::optional<Design> design = std::nullopt);
  // Font.system(_:design:weight:)
  static Font system(TextStyle style, std::optional<Design> design = std::nullopt,
                     std::optional<Weight> weight = std::nullopt);

  // Font.weight(_:): the same font at another weight.
  Font weight(Weight weight) const;

  const std::variant<TextStyle, double>& base() const { return base_; }
  std::optional<Weight> explicitWeight() const { return weight_; }
  std::optional<Design> explicitDesign() const { return design_; }

  friend bool operator==(const Font&, const Font&) = default;

 private:
  explicit Font(TextStyle style) : base_(style) {}
  explicit Font(double size) : base_(size) {}

  std::variant<TextStyle, double> base_;
  std::optional<Weight> weight_;
  std::optional<Design> design_;
};

// A font made concrete for the user's text size: what text measuring needs.
struct ResolvedFont {
  double size = 17;
  Font::Weight weight = Font::Weight::regular;
  Font::Design design = Font::Design::standard;
  double lineHeight = 22;

  friend bool operator==(const ResolvedFont&, const ResolvedFont&) = default;
};

// `bold` is the environment's bold flag (View.bold / Text.bold): it raises the weight to bold
// unless the font already asks for a heavier one.
ResolvedFont resolve(const Font& font, DynamicTypeSize size, bool bold);

int cssWeight(Font::Weight weight);
std::string_view nameOf(Font::Weight weight);

}  // namespace ui
