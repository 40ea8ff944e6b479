#include "platform/text/pango/pango_text_measurer.hpp"

#include <fribidi.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/unicode.hpp"
#include "platform/text/fit_scale.hpp"
#include "platform/text/measurement_cache.hpp"
#include "platform/text/pango/font_library.hpp"
#include "platform/text/pango/tabular_digits.hpp"

namespace text {

namespace {

constexpr double pangoScale = PANGO_SCALE;
constexpr std::string_view ellipsis = "\u2026";

double fromPango(int units) {
  return units / pangoScale;
}
int toPango(double points) {
  return static_cast<int>(std::lround(points * pangoScale));
}

// Widths beyond this are no constraint (and would overflow Pango's int units).
constexpr double unconstrainedWidth = 1e6;

// A request made safe for Pango: valid UTF-8 and every number in range.
struct Prepared {
  std::string text;
  FontSpec font;
  std::optional<double> maxWidth;
  std::optional<int> lineLimit;
  double minimumScaleFactor = 1;
  TextAlignment alignment = TextAlignment::leading;
  Direction direction = Direction::leftToRight;  // the layout's: where leading is
  Direction paragraph = Direction::leftToRight;  // the text's own: how its characters run
};

// A paragraph runs in the direction of its first letter, as the phone's natural writing direction
// does; one without letters (a number such as "-2", a time, a dash) runs left to right, so a
// negative balance keeps its sign in front of its digits whatever the layout direction. Where the
// lines sit (the alignment) still follows the layout direction.
Direction paragraphDirection(const std::string& text) {
  std::vector<FriBidiChar> characters;
  characters.reserve(text.size());
  foundation::forEachCodePoint(text, [&](char32_t c) { characters.push_back(c); });
  std::vector<FriBidiCharType> types(characters.size());
  const auto length = static_cast<FriBidiStrIndex>(characters.size());
  fribidi_get_bidi_types(characters.data(), length, types.data());
  return FRIBIDI_IS_RTL(fribidi_get_par_direction(types.data(), length)) ? Direction::rightToLeft
                                                                         : Direction::leftToRight;
}

// More than any view on a phone can show: a full-screen text at the smallest size holds a few
// thousand characters. Longer texts are shaped only this far, so a stored text of a megabyte costs
// what a screenful does (uncut, a megabyte took 34 s and 1.1 GB to lay out and draw).
constexpr std::size_t shapedCodePoints = 4096;

Prepared prepare(const TextRequest& request) {
  Prepared p;
  p.text.reserve(std::min(request.text.size(), 4 * shapedCodePoints));
  std::size_t codePoints = 0;
  // Pango rejects NUL inside a string of given length; show it like any other bad byte.
  foundation::forEachCodePoint(request.text, [&](char32_t c) {
    if (++codePoints <= shapedCodePoints)
      foundation::appendUtf8(p.text, c == 0 ? foundation::replacementCharacter : c);
  });
  p.font = request.font;
  if (!std::isfinite(p.font.size) || p.font.size <= 0)
    throw std::invalid_argument("text: font size must be a positive number of points, got " +
                                std::to_string(p.font.size));
  p.font.size = std::min(p.font.size, 10000.0);
  p.font.weight = std::clamp(p.font.weight, 100, 1000);
  if (!std::isfinite(p.font.lineHeight) || p.font.lineHeight < 0) p.font.lineHeight = 0;
  if (request.maxWidth) {
    if (std::isnan(*request.maxWidth))
      throw std::invalid_argument("text: maxWidth is NaN (use nullopt for no constraint)");
    if (*request.maxWidth < unconstrainedWidth) p.maxWidth = std::max(*request.maxWidth, 0.0);
  }
  if (request.lineLimit) p.lineLimit = std::max(*request.lineLimit, 1);  // no limit shows no line
  p.minimumScaleFactor = std::isnan(request.minimumScaleFactor)
                             ? 1.0
                             : std::clamp(request.minimumScaleFactor, 0.01, 1.0);
  p.alignment = request.alignment;
  p.direction = request.direction;
  p.paragraph = paragraphDirection(p.text);
  return p;
}

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
void unrefObject(void* p) {
  g_object_unref(p);
}
using LayoutPtr = std::unique_ptr<PangoLayout, Deleter<void, unrefObject>>;
using FontDescriptionPtr =
    std::unique_ptr<PangoFontDescription,
                    Deleter<PangoFontDescription, pango_font_description_free>>;
using AttrListPtr = std::unique_ptr<PangoAttrList, Deleter<PangoAttrList, pango_attr_list_unref>>;
using IterPtr = std::unique_ptr<PangoLayoutIter, Deleter<PangoLayoutIter, pango_layout_iter_free>>;

struct LaidOut {
  LayoutPtr layout;
  double scale = 1;
  bool truncated = false;  // an ellipsis stands for text not shown
};

// A thread's contexts with the texts it last drew, so that drawing a render again does not shape
// them again. The texts go first: their layouts hold the contexts.
struct Engine {
  std::unique_ptr<FontContexts> fonts;
  std::unordered_map<TextRequest, LaidOut> shown;

  PangoContext* context(Direction d) const { return fonts->context(d); }
};

}  // namespace

struct PangoTextMeasurer::Impl {
  FontFaces faces;
  std::string families;         // the fallback list, comma separated
  std::string roundedFamilies;  // the same with the rounded faces first
  FontLibrary library;
  MeasurementCache cache;
  mutable detail::TabularDigits digits;
  std::atomic<std::uint64_t> measurements{0};
  std::mutex poolMutex;
  std::vector<std::unique_ptr<Engine>> pool;

  Impl(FontFaces f, std::size_t capacity) : faces(std::move(f)), library(faces), cache(capacity) {
    for (const auto& family : faces.families) families += (families.empty() ? "" : ",") + family;
    for (const auto& family : faces.roundedFamilies) roundedFamilies += family + ",";
    roundedFamilies += families;
  }
  ~Impl() { pool.clear(); }

  std::unique_ptr<Engine> makeEngine() {
    auto engine = std::make_unique<Engine>();
    engine->fonts = library.makeContexts();
    for (const Direction d : {Direction::leftToRight, Direction::rightToLeft})
      detail::TabularDigits::installRenderer(engine->context(d));
    return engine;
  }

  // Borrows an engine for the calling thread until the lease ends.
  class Lease {
   public:
    explicit Lease(Impl& impl) : impl_(impl) {
      {
        std::lock_guard lock(impl_.poolMutex);
        if (!impl_.pool.empty()) {
          engine_ = std::move(impl_.pool.back());
          impl_.pool.pop_back();
        }
      }
      if (!engine_) engine_ = impl_.makeEngine();
    }
    ~Lease() {
      std::lock_guard lock(impl_.poolMutex);
      impl_.pool.push_back(std::move(engine_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Engine& engine() const { return *engine_; }

   private:
    Impl& impl_;
    std::unique_ptr<Engine> engine_;
  };

  PangoAlignment pangoAlignment(const Prepared& p) const {
    const bool leftToRight = p.direction == Direction::leftToRight;
    switch (p.alignment) {
      case TextAlignment::leading:
        return leftToRight ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT;
      case TextAlignment::center:
        return PANGO_ALIGN_CENTER;
      case TextAlignment::trailing:
        return leftToRight ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
    }
    return PANGO_ALIGN_LEFT;
  }

  enum class Purpose { fitting, showing };

  // The one place a layout is made, so that measuring, drawing and the SVG text agree.
  // `fitting` layouts wrap only between words and never truncate: a word wider than the room
  // overflows, which tells that the text does not fit.
  LayoutPtr makeLayout(PangoContext* context, const Prepared& p, double scale, Purpose purpose,
                       bool wrap = true) const {
    LayoutPtr layout(pango_layout_new(context));
    pango_layout_set_auto_dir(layout.get(), FALSE);
    pango_layout_set_text(layout.get(), p.text.data(), static_cast<int>(p.text.size()));

    FontDescriptionPtr font(pango_font_description_new());
    pango_font_description_set_family(font.get(),
                                      (p.font.rounded ? roundedFamilies : families).c_str());
    pango_font_description_set_absolute_size(font.get(), p.font.size * scale * pangoScale);
    pango_font_description_set_weight(font.get(), static_cast<PangoWeight>(p.font.weight));
    pango_layout_set_font_description(layout.get(), font.get());

    AttrListPtr attributes(pango_attr_list_new());
    if (p.font.lineHeight > 0)
      pango_attr_list_insert(attributes.get(), pango_attr_line_height_new_absolute(
                                                   toPango(p.font.lineHeight * scale)));
    if (p.font.monospacedDigits) {
      pango_attr_list_insert(attributes.get(), pango_attr_font_features_new("tnum=1"));
      digits.addCells(context, attributes.get(), p.text, font.get());
    }
    pango_layout_set_attributes(layout.get(), attributes.get());

    pango_layout_set_alignment(layout.get(), pangoAlignment(p));
    if (p.maxWidth && wrap) {
      pango_layout_set_width(layout.get(), toPango(*p.maxWidth));
      pango_layout_set_wrap(layout.get(),
                            purpose == Purpose::fitting ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
      if (purpose == Purpose::showing && p.lineLimit) {
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
        pango_layout_set_height(layout.get(), -*p.lineLimit);
      }
    }
    return layout;
  }

  static PangoRectangle logicalExtents(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return logical;
  }

  bool fits(PangoContext* context, const Prepared& p, double scale) const {
    LayoutPtr layout = makeLayout(context, p, scale, Purpose::fitting);
    if (p.lineLimit && pango_layout_get_line_count(layout.get()) > *p.lineLimit) return false;
    // One Pango unit of slack: the room was rounded to units as well.
    return fromPango(logicalExtents(layout.get()).width) <= *p.maxWidth + 1 / pangoScale;
  }

  double chooseScale(PangoContext* context, const Prepared& p) const {
    if (!p.maxWidth) return 1;
    return fitScale(
        {.fontSize = p.font.size, .minimumScaleFactor = p.minimumScaleFactor},
        [&](double scale) { return fits(context, p, scale); },
        [&]() -> std::optional<double> {
          // Unhinted widths grow linearly with the size, so the room over the unwrapped width is
          // nearly the answer for one line (and a first guess for more).
          LayoutPtr unwrapped = makeLayout(context, p, 1, Purpose::fitting, /*wrap=*/false);
          const double naturalWidth = fromPango(logicalExtents(unwrapped.get()).width);
          if (naturalWidth <= 0) return std::nullopt;
          return *p.maxWidth * p.lineLimit.value_or(1) / naturalWidth;
        });
  }

  // Pango limits lines per paragraph. When explicit line breaks leave more lines than the limit,
  // keep the text up to the end of the last allowed line and mark the cut with an ellipsis (unless
  // only white space was cut); with a width, a height limit at that line's bottom keeps the
  // ellipsis from wrapping onto a new line. Whether an ellipsis was added.
  bool limitAcrossParagraphs(PangoLayout* layout, const Prepared& p) const {
    if (!p.lineLimit || pango_layout_get_line_count(layout) <= *p.lineLimit) return false;
    PangoLayoutLine* last = pango_layout_get_line_readonly(layout, *p.lineLimit - 1);
    IterPtr iter(pango_layout_get_iter(layout));
    for (int line = 1; line < *p.lineLimit; ++line) pango_layout_iter_next_line(iter.get());
    PangoRectangle lastBox;
    pango_layout_iter_get_line_extents(iter.get(), nullptr, &lastBox);
    const auto cut = static_cast<std::size_t>(last->start_index + last->length);
    const bool onlySpaceCut = p.text.find_first_not_of(" \t\r\n", cut) == std::string::npos;
    const std::string kept = p.text.substr(0, cut) + (onlySpaceCut ? "" : std::string(ellipsis));
    pango_layout_set_text(layout, kept.data(), static_cast<int>(kept.size()));
    if (pango_layout_get_width(layout) >= 0) {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      pango_layout_set_height(layout, lastBox.y + lastBox.height);
    }
    return !onlySpaceCut;
  }

  LaidOut layOut(PangoContext* context, const Prepared& p, double scale) const {
    LayoutPtr layout = makeLayout(context, p, scale, Purpose::showing);
    const bool cut = limitAcrossParagraphs(layout.get(), p);
    const bool truncated = cut || pango_layout_is_ellipsized(layout.get());
    return {std::move(layout), scale, truncated};
  }

  // The shown text of each line, in logical order; they concatenate to the shown text.
  static std::vector<std::string> lineTexts(PangoLayout* layout) {
    const std::string_view text = pango_layout_get_text(layout);
    std::vector<std::string> texts;
    GSList* lines = pango_layout_get_lines_readonly(layout);
    for (GSList* l = lines; l; l = l->next) {
      const auto* line = static_cast<PangoLayoutLine*>(l->data);
      const auto start = static_cast<std::size_t>(line->start_index);
      // A line ends where the next begins (its break included); the last where its text ends, as
      // paragraphs after a cut are not shown.
      const std::size_t end =
          l->next
              ? static_cast<std::size_t>(static_cast<PangoLayoutLine*>(l->next->data)->start_index)
              : static_cast<std::size_t>(line->start_index + line->length);
      const PangoItem* elided = nullptr;
      for (GSList* r = line->runs; r; r = r->next) {
        const auto* run = static_cast<PangoGlyphItem*>(r->data);
        if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) elided = run->item;
      }
      if (!elided) {
        texts.emplace_back(text.substr(start, end - start));
        continue;
      }
      const auto gapStart = static_cast<std::size_t>(elided->offset);
      const auto gapEnd = static_cast<std::size_t>(elided->offset + elided->length);
      const auto lineEnd = static_cast<std::size_t>(line->start_index + line->length);
      texts.push_back(std::string(text.substr(start, gapStart - start)) + std::string(ellipsis) +
                      std::string(text.substr(gapEnd, lineEnd - gapEnd)));
      break;  // nothing after an ellipsized line is shown
    }
    return texts;
  }

  // Where the layout's origin goes so that its lines sit in `frame`.
  static foundation::Point origin(PangoLayout* layout, const TextRequest& request,
                                  foundation::Rect frame) {
    const PangoRectangle logical = logicalExtents(layout);
    const double room = frame.width() - fromPango(logical.width);
    const bool leftToRight = request.direction == Direction::leftToRight;
    double offset = 0;
    switch (request.alignment) {
      case TextAlignment::leading:
        offset = leftToRight ? 0 : room;
        break;
      case TextAlignment::center:
        offset = room / 2;
        break;
      case TextAlignment::trailing:
        offset = leftToRight ? room : 0;
        break;
    }
    return {frame.minX() + offset - fromPango(logical.x),
            frame.minY() + (frame.height() - fromPango(logical.height)) / 2 - fromPango(logical.y)};
  }

  // Kept layouts per engine; a widget render draws a few dozen texts.
  static constexpr std::size_t keptLayouts = 256;

  static void keep(Engine& engine, const TextRequest& request, LaidOut laidOut) {
    if (engine.shown.size() >= keptLayouts) engine.shown.clear();
    engine.shown.insert_or_assign(request, std::move(laidOut));
  }

  TextMeasurement measureUncached(Engine& engine, const TextRequest& request,
                                  const Prepared& p) const {
    TextMeasurement m;
    if (p.text.empty()) return m;
    PangoContext* context = engine.context(p.paragraph);
    m.scale = chooseScale(context, p);
    LaidOut laidOut = layOut(context, p, m.scale);
    PangoLayout* layout = laidOut.layout.get();
    m.lineCount = pango_layout_get_line_count(layout);
    for (const auto& line : lineTexts(layout)) m.shownText += line;
    m.truncated = laidOut.truncated;
    const PangoRectangle logical = logicalExtents(layout);
    m.size.width = fromPango(logical.width);
    m.size.height = p.font.lineHeight > 0 ? m.lineCount * p.font.lineHeight * m.scale
                                          : fromPango(logical.height);
    keep(engine, request, std::move(laidOut));  // drawing it comes next
    return m;
  }

  // The layout drawn for `request` at the measured scale.
  PangoLayout* shownLayout(Engine& engine, const TextRequest& request, double scale) const {
    if (auto found = engine.shown.find(request); found != engine.shown.end())
      return found->second.layout.get();
    const Prepared p = prepare(request);
    keep(engine, request, layOut(engine.context(p.paragraph), p, scale));
    return engine.shown.at(request).layout.get();
  }
};

PangoTextMeasurer::PangoTextMeasurer(FontFaces faces, std::size_t cacheCapacity)
    : impl_(std::make_unique<Impl>(std::move(faces), cacheCapacity)) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

TextMeasurement PangoTextMeasurer::measure(const TextRequest& request) {
  if (auto cached = impl_->cache.find(request)) return *std::move(cached);
  const Prepared prepared = prepare(request);
  TextMeasurement measurement;
  {
    Impl::Lease lease(*impl_);
    measurement = impl_->measureUncached(lease.engine(), request, prepared);
  }
  impl_->measurements.fetch_add(1, std::memory_order_relaxed);
  impl_->cache.insert(request, measurement);
  return measurement;
}

void PangoTextMeasurer::drawText(cairo_t* cr, const TextRequest& request, foundation::Rect frame,
                                 foundation::RGBA color) {
  const TextMeasurement measured = measure(request);
  if (measured.lineCount == 0) return;
  Impl::Lease lease(*impl_);
  // Laid out in the measuring context rather than one updated from `cr`: with unhinted metrics
  // the glyphs are the same at any scale, and the line breaks are certain to be the measured ones.
  PangoLayout* layout = impl_->shownLayout(lease.engine(), request, measured.scale);
  const foundation::Point at = Impl::origin(layout, request, frame);
  cairo_save(cr);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_move_to(cr, at.x, at.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

std::vector<ShownLine> PangoTextMeasurer::shownLines(const TextRequest& request,
                                                     foundation::Rect frame) {
  const TextMeasurement measured = measure(request);
  std::vector<ShownLine> shown;
  if (measured.lineCount == 0) return shown;
  Impl::Lease lease(*impl_);
  PangoLayout* layout = impl_->shownLayout(lease.engine(), request, measured.scale);
  const foundation::Point at = Impl::origin(layout, request, frame);
  std::vector<std::string> texts = Impl::lineTexts(layout);
  IterPtr iter(pango_layout_get_iter(layout));
  const double fontSize = prepare(request).font.size * measured.scale;
  for (auto& lineText : texts) {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
    shown.push_back({std::move(lineText),
                     {{at.x + fromPango(logical.x), at.y + fromPango(logical.y)},
                      {fromPango(logical.width), fromPango(logical.height)}},
                     at.y + fromPango(pango_layout_iter_get_baseline(iter.get())),
                     fontSize});
    if (!pango_layout_iter_next_line(iter.get())) break;
  }
  return shown;
}

std::vector<char32_t> PangoTextMeasurer::missingGlyphs(const TextRequest& request) {
  const TextMeasurement measured = measure(request);
  std::vector<char32_t> missing;
  if (measured.lineCount == 0) return missing;
  Impl::Lease lease(*impl_);
  PangoLayout* layout = impl_->shownLayout(lease.engine(), request, measured.scale);
  const std::string_view text = pango_layout_get_text(layout);
  const auto note = [&](char32_t c) {
    if (std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
  };
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    for (GSList* r = static_cast<PangoLayoutLine*>(l->data)->runs; r; r = r->next) {
      const auto* run = static_cast<PangoGlyphItem*>(r->data);
      if (detail::TabularDigits::isCell(run->item)) continue;
      for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
        const PangoGlyph glyph = run->glyphs->glyphs[i].glyph;
        if (glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
          note(static_cast<char32_t>(glyph & ~PANGO_GLYPH_UNKNOWN_FLAG));
        } else if (glyph == PANGO_GLYPH_EMPTY) {
          // Empty glyphs stand for invisible characters; a visible one drawn empty is missing.
          const auto at =
              static_cast<std::size_t>(run->item->offset + run->glyphs->log_clusters[i]);
          const char32_t c = foundation::decodeUtf8(text, at).codePoint;
          if (g_unichar_isgraph(c)) note(c);
        }
      }
    }
  }
  return missing;
}

const FontFaces& PangoTextMeasurer::faces() const {
  return impl_->faces;
}

std::uint64_t PangoTextMeasurer::measurementCount() const {
  return impl_->measurements.load(std::memory_order_relaxed);
}

PangoTextMeasurer& PangoTextMeasurer::shared() {
  static PangoTextMeasurer measurer;
  return measurer;
}

}  // namespace text
