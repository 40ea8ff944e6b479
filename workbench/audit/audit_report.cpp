/*
 * Turns the audit's result and the drawn pictures of its faults into a folder a browser can open.
 * Each picture gets its fault's element outlined on a copy of the drawing and goes out as a PNG;
 * the HTML page is built in memory and written last, after the images it names. Pictures and
 * faults are paired by index alone, and that index also makes the file name and the img tag, so
 * both lists must keep one order.
 */
#include "workbench/audit/audit_report.hpp"

#include <cmath>
#include <sstream>

#include "platform/foundation/markup_text.hpp"
#include "platform/host/device.hpp"
#include "workbench/output/atomic_file.hpp"
#include "workbench/output/image_writers.hpp"

namespace host {

using foundation::markupEscaped;
namespace {

using foundation::Rect;

// Half the pixels of a 3x image, and still every point at two pixels.
constexpr double kPictureScale = 2;
constexpr double kOutline = 2;
constexpr foundation::RGBA kOutlineColor{0.9, 0.05, 0.55, 1};

// The element's frame outlined, clamped to the picture (an overflow runs past it).
render::DisplayList outlined(const Surface& surface, const Rect& frame) {
  render::DisplayList drawing = surface.drawing;
  const double left = std::max(0.0, frame.minX()), top = std::max(0.0, frame.minY());
  const double right = std::min(surface.size.width, frame.maxX());
  const double bottom = std::min(surface.size.height, frame.maxY());
  // A frame wholly outside the picture, or one without width or height, leaves nothing to outline,
  // and the drawing goes back unchanged.
  if (right <= left || bottom <= top) return drawing;
  // A side thinner than the stroke is widened to it: an element 1 point wide and 10 tall gets w =
  // 2 and h = 10.
  const double w = std::max(right - left, kOutline), h = std::max(bottom - top, kOutline);
  // The strokes lie inside the clamped frame: for x 10 to 50 and y 5 to 25, the bottom one starts
  // at y = 23 and the right one at x = 48.
  for (const Rect edge :
       {Rect{{left, top}, {w, kOutline}}, Rect{{left, top + h - kOutline}, {w, kOutline}},
        Rect{{left, top}, {kOutline, h}}, Rect{{left + w - kOutline, top}, {kOutline, h}}}) {
    drawing.append(render::FillRect{edge, render::SolidPaint{kOutlineColor}});
  }
  return drawing;
}

// The class names must match those writeAuditReport puts on its elements; a severity's colour
// hangs on the section carrying that severity's name as a class.
std::string css() {
  return "body{font:14px/1.45 system-ui,sans-serif;margin:24px;color:#1d1d1f;background:#fff}\n"
         "h1{font-size:22px;margin:0 0 4px}\n"
         ".summary{color:#555;margin:0 0 20px}\n"
         ".fault{border:1px solid #ddd;border-radius:10px;padding:12px 16px;margin:0 0 16px}\n"
         ".fault h2{font-size:15px;margin:0 0 6px}\n"
         ".severity{display:inline-block;border-radius:4px;padding:0 6px;margin-inline-end:6px;"
         "color:#fff;font-size:12px;text-transform:uppercase}\n"
         ".error .severity{background:#b3261e}.warning .severity{background:#8a5a00}\n"
         ".info .severity{background:#555}\n"
         ".allowed{border-style:dashed;opacity:.85}\n"
         ".reason{color:#2d5e2d}\n"
         "code,pre{font:12px ui-monospace,monospace}\n"
         "pre{white-space:pre-wrap;word-break:break-all;background:#f5f5f7;padding:8px;"
         "border-radius:6px}\n"
         "img{display:block;margin:8px 0;border:1px solid #eee;max-width:100%;height:auto}\n"
         "@media (prefers-color-scheme:dark){body{background:#111;color:#eee}"
         ".fault{border-color:#333}pre{background:#222}.summary{color:#aaa}}\n";
}

}  // namespace

const ReportKind& auditReport() {
  // These strings repeat what writeAuditReport writes (the page's title, the pictures' ending, the
  // images folder), so a change there has to be made here too.
  static const ReportKind kind{
      "audit report", "<title>Audit report</title>", {".smallest.png"}, {"images", "inputs"}};
  return kind;
}

void writeAuditReport(const std::filesystem::path& folder, const AuditResult& result,
                      const std::vector<Surface>& pictures, std::ostream& progress) {
  std::vector<render::DisplayList> drawings;
  drawings.reserve(pictures.size());
  std::vector<ImageJob> jobs;
  // Stops at the shorter list; a fault past the last picture is still listed on the page, without
  // an image.
  for (std::size_t i = 0; i < pictures.size() && i < result.faults.size(); ++i) {
    drawings.push_back(outlined(pictures[i], result.faults[i].frame));
  }
  // The jobs hold pointers into drawings, so they are made only once that vector has stopped
  // growing, and it must outlive writeImages.
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    jobs.push_back({&drawings[i],
                    pictures[i].size,
                    kPictureScale,
                    folder / "images" / ("fault-" + std::to_string(i + 1) + ".smallest.png"),
                    {}});
  }
  // One line a fault is said already; the pictures' own lines would double it.
  std::ostream quiet(nullptr);
  // A stream without a buffer drops whatever is printed to it.
  writeImages(jobs, quiet);
  progress << "toval-widgets: wrote " << jobs.size() << " pictures into "
           << (folder / "images").string() << "\n";

  std::ostringstream html;
  std::size_t errors = 0, allowed = 0;
  for (const AuditFault& fault : result.faults) {
    // An allowed fault counts as allowed whatever its severity: an error, an allowed error and a
    // warning give 1 error and 1 allowed.
    if (fault.allowed) {
      ++allowed;
    } else if (fault.severity == Severity::error) {
      ++errors;
    }
  }
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>Audit report</title>\n<style>\n"
       << css() << "</style>\n</head>\n<body>\n<h1>Audit report</h1>\n"
       << "<p class=\"summary\">" << result.variants << " of " << result.space
       << " variants laid out; " << result.faults.size() << " faults, " << errors
       << " of severity error not allowed, " << allowed << " allowed.</p>\n";
  for (std::size_t i = 0; i < result.faults.size(); ++i) {
    const AuditFault& fault = result.faults[i];
    const std::string severity = widgetkit::nameOf(fault.severity);
    html << "<section class=\"fault " << severity << (fault.allowed ? " allowed" : "") << "\">\n"
         << "<h2><span class=\"severity\">" << severity << "</span>" << markupEscaped(fault.code)
         << " · " << markupEscaped(fault.presentation) << " · <code>"
         << markupEscaped(fault.element) << "</code></h2>\n"
         << "<p dir=\"auto\">" << markupEscaped(fault.message) << "</p>\n"
         << "<p>In " << fault.count << " of " << result.variants
         << " variants; the smallest: " << markupEscaped(fault.smallest.words()) << ".</p>\n";
    if (fault.allowed) {
      html << "<p class=\"reason\">Allowed: " << markupEscaped(*fault.allowed) << "</p>\n";
    }
    // The number is the one in the file name, so fault 0 shows fault-1.smallest.png. Width and
    // height are in points, half the file's pixels, which shows the picture at its real size and
    // sharp on dense screens.
    if (i < pictures.size()) {
      const foundation::Size size = pictures[i].size;
      html << "<img src=\"images/fault-" << (i + 1) << ".smallest.png\" width=\""
           << std::lround(size.width) << "\" height=\"" << std::lround(size.height) << "\" alt=\""
           << markupEscaped(fault.presentation + " at its smallest input, " + fault.element +
                            " outlined")
           << "\">\n";
    }
    if (!fault.command.empty()) html << "<pre>" << markupEscaped(fault.command) << "</pre>\n";
    html << "</section>\n";
  }
  if (!result.stale.empty()) {
    html << "<h2>Allowed, but no longer found</h2>\n<ul>\n";
    for (const AllowedFault& stale : result.stale) {
      html << "<li>" << markupEscaped(stale.code) << " · " << markupEscaped(stale.presentation)
           << " · <code>" << markupEscaped(stale.element) << "</code></li>\n";
    }
    html << "</ul>\n";
  }
  html << "</body>\n</html>\n";
  writeFileAtomically(folder / "index.html", html.str(), Keeping::remade);
}

}  // namespace host
