/*
 * Builds the whole page as one string from a GalleryPage, without opening the pictures. Scaling
 * works in CSS alone: hidden radio buttons stand before the header and main, and the checked one
 * sets --scale, which multiplies each picture's --w and --h. Links between a picture and its
 * section's findings rest on ids made of the section number and a running picture number, so
 * galleryPageHtml and writeFindings must count pictures in the same order. Titles, captions and
 * finding texts pass through markupEscaped on their way in.
 */
#include "workbench/gate/gallery_page.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/markup_text.hpp"

namespace host {
namespace {

using foundation::markupEscaped;

// The scales the page offers; 1 shows a point as one CSS pixel, as the phone's screen does.
constexpr int kScales[] = {1, 2, 3};

}  // namespace

// Takes a raw path, not one already escaped, since '%' itself becomes %25. Escaping goes byte by
// byte, so "a b#1.png" gives "a%20b%231.png" and a UTF-8 é gives "%C3%A9". The '/' stays, as it
// parts folders.
std::string relativeUrl(std::string_view path) {
  std::string url;
  for (const char c : path) {
    // Ranges are spelled out so that the locale has no say and bytes above 127 are escaped.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += c;
    } else {
      // Room for '%', two hex digits and the closing null. Without the cast, a negative char such
      // as 0xC3 would widen to FFFFFFC3 and be cut to "%FF".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      url += escaped;
    }
  }
  return url;
}

namespace {

// Six significant digits, trailing zeros dropped: 170 gives "170px" and 170.33333 gives
// "170.333px".
std::string cssLength(double pixels) {
  std::ostringstream length;
  length.precision(6);
  length << pixels << "px";
  return length.str();
}

// Each result includes the class "backdrop", which centres the image; the home classes add the
// gradient and padding.
const char* backdropClass(GalleryBackdrop backdrop) {
  switch (backdrop) {
    case GalleryBackdrop::homeScreenLight:
      return "backdrop home-light";
    case GalleryBackdrop::homeScreenDark:
      return "backdrop home-dark";
    case GalleryBackdrop::asDrawn:
      break;
  }
  return "backdrop";
}

// Lengths that belong to the picture, its size and the wallpaper's padding and corners, are
// multiplied by --scale so their proportions hold; captions and page text keep their size. The
// radio buttons are hidden by opacity, not display:none, so the keyboard can still reach them.
void writeStyle(std::ostringstream& html) {
  html
      << "<style>\n"
      << "body{font-family:system-ui,'Noto Sans',sans-serif;margin:0;background:#f2f2f7;"
         "color:#1c1c1e}\n"
      << ".scale-choice{position:absolute;opacity:0;pointer-events:none}\n"
      << "header{position:sticky;top:0;z-index:1;background:rgba(242,242,247,.95);"
         "border-bottom:1px solid #d1d1d6;padding:10px 24px;display:flex;flex-wrap:wrap;"
         "align-items:center;gap:6px 24px}\n"
      << "header h1{font-size:20px;margin:0}\n"
      << "header p{font-size:13px;margin:0;color:#3c3c43}\n"
      << ".scale{display:flex;align-items:center;gap:4px;font-size:13px}\n"
      << ".scale label{padding:2px 10px;border:1px solid #c7c7cc;border-radius:6px;"
         "background:#fff;cursor:pointer}\n"
      << "nav{font-size:13px;display:flex;flex-wrap:wrap;gap:4px 14px}\n"
      << "main{padding:0 24px 32px;--scale:1}\n"
      << "section{margin-top:24px}\n"
      << "h2{font-size:18px;margin:0 0 4px}\n"
      << "h3{font-size:14px;font-weight:600;margin:12px 0 8px;color:#3c3c43}\n"
      << ".grid{display:flex;flex-wrap:wrap;gap:16px;align-items:flex-start}\n"
      << "figure{margin:0;background:#fff;border-radius:12px;padding:10px;"
         "box-shadow:0 1px 3px rgba(0,0,0,.12)}\n"
      << ".backdrop{display:flex;justify-content:center;align-items:center}\n"
      // Wallpapers of a home screen: soft colour that a white and a black widget both stand out on.
      << ".home-light,.home-dark{padding:calc(14px * var(--scale));"
         "border-radius:calc(8px * var(--scale))}\n"
      << ".home-light{background:linear-gradient(150deg,#79a7dd 0%,#b89ee0 50%,#efb9a0 100%)}\n"
      << ".home-dark{background:linear-gradient(150deg,#16294d 0%,#36235a 50%,#5a3140 100%)}\n"
      << "figure img{display:block;width:calc(var(--w) * var(--scale));"
         "height:calc(var(--h) * var(--scale))}\n"
      << "figcaption{font-size:12px;margin-top:6px;direction:ltr;text-align:left}\n"
      << ".finding-mark{display:block;font-size:12px;margin-top:2px;color:#8a3b00}\n"
      << ".section-findings{margin-top:12px;font-size:13px}\n"
      << ".section-findings summary{cursor:pointer;font-weight:600}\n"
      << ".findings{margin:4px 0 0;padding:0;list-style:none;color:#1c1c1e}\n"
      << ".findings li{margin-top:4px}\n"
      << ".findings .code{font-weight:600}\n"
      << ".findings .where{color:#3c3c43}\n"
      << ".severity{display:inline-block;min-width:56px;text-align:center;border-radius:4px;"
         "font-size:12px;background:#e5e5ea;margin-right:4px}\n"
      << ".severity.error{background:#b3000f;color:#fff}\n"
      << "a{color:#0a58ca}\n";
  // The '~' reaches only later siblings of the checked input. For 2 this writes
  // "#scale-2:checked~main{--scale:2}", whose id outranks the plain main rule with --scale:1, so a
  // --w of 170px shows 340px wide. The focus outline goes on the label because the input itself
  // can't be seen.
  for (const int scale : kScales) {
    const std::string id = "#scale-" + std::to_string(scale);
    html << id << ":checked~main{--scale:" << scale << "}\n"
         << id << ":checked~header label[for=scale-" << scale
         << "]{background:#1c1c1e;border-color:#1c1c1e;color:#fff}\n"
         << id << ":focus-visible~header label[for=scale-" << scale
         << "]{outline:2px solid #0a84ff;outline-offset:2px}\n";
  }
  html << "</style>\n";
}

// The id has to be the one writeFindings works out for the same picture, and findingsId the one it
// gives the section's list.
void writePicture(std::ostringstream& html, const GalleryPicture& picture, const std::string& id,
                  const std::string& findingsId) {
  // The URL escape comes before the markup escape; the other way round would percent-encode the
  // entities. Width and height are in the style, so the layout holds the picture's room before it
  // loads.
  html << "<figure id=\"" << id << "\"><div class=\"" << backdropClass(picture.backdrop)
       << "\"><img src=\"" << markupEscaped(relativeUrl(picture.file)) << "\" alt=\""
       << markupEscaped(picture.caption) << "\" style=\"--w:" << cssLength(picture.points.width)
       << ";--h:" << cssLength(picture.points.height) << "\"></div><figcaption>"
       << markupEscaped(picture.caption) << "</figcaption>";
  if (!picture.findings.empty()) {
    // "2 findings: 1 warning, 1 note", severities in the order they are listed.
    const std::size_t count = picture.findings.size();
    // A vector of pairs rather than a map, which would sort the severities by name and lose the
    // order in which they first appear.
    std::vector<std::pair<std::string, std::size_t>> severities;
    for (const GalleryFinding& finding : picture.findings) {
      auto at = std::find_if(severities.begin(), severities.end(),
                             [&](const auto& seen) { return seen.first == finding.severity; });
      // Takes the iterator that insert returns, since growing the vector can make the old one
      // invalid.
      if (at == severities.end()) at = severities.insert(severities.end(), {finding.severity, 0});
      ++at->second;
    }
    html << "<a class=\"finding-mark\" dir=\"ltr\" href=\"#" << findingsId << "\">" << count
         << (count == 1 ? " finding: " : " findings: ");
    for (std::size_t i = 0; i < severities.size(); ++i) {
      // As doctor counts them: an info is a note.
      const auto& [severity, times] = severities[i];
      const std::string word = severity == "info" ? "note" : severity;
      html << (i == 0 ? "" : ", ") << times << " " << markupEscaped(word)
           << (times == 1 ? "" : "s");
    }
    html << "</a>";
  }
  html << "</figure>\n";
}

// Each distinct finding of the section once, with the pictures it appears in.
void writeFindings(std::ostringstream& html, const GallerySection& section,
                   const std::string& sectionId, const std::string& findingsId) {
  struct Where {
    std::string id;
    std::string caption;
  };
  // Findings are one and the same when severity, code and message are all equal. They stay in the
  // order first met.
  std::vector<std::pair<GalleryFinding, std::vector<Where>>> distinct;
  std::size_t picture = 0;
  for (const GalleryGroup& group : section.groups) {
    for (const GalleryPicture& shown : group.pictures) {
      // Runs on through all groups of the section, as in galleryPageHtml, and counts pictures
      // without findings too. Skipping those would send later links to the wrong picture.
      const std::string id = sectionId + "-picture-" + std::to_string(++picture);
      const std::string caption =
          group.title.empty() ? shown.caption : group.title + ", " + shown.caption;
      for (const GalleryFinding& finding : shown.findings) {
        auto at = std::find_if(distinct.begin(), distinct.end(),
                               [&](const auto& seen) { return seen.first == finding; });
        if (at == distinct.end()) at = distinct.insert(distinct.end(), {finding, {}});
        // Looking at the last entry is enough because one picture is handled at a time: a finding
        // that picture 3 has twice is listed once for it. The picture's own mark still counts
        // both.
        if (at->second.empty() || at->second.back().id != id) at->second.push_back({id, caption});
      }
    }
  }
  // No list means no element with findingsId, but then no picture in the section wrote a link to
  // it either.
  if (distinct.empty()) return;
  html << "<details class=\"section-findings\" id=\"" << findingsId << "\" open><summary>"
       << distinct.size() << (distinct.size() == 1 ? " finding" : " distinct findings")
       << "</summary>\n<ul class=\"findings\" dir=\"ltr\">\n";
  for (const auto& [finding, where] : distinct) {
    // The severity doubles as a class name: "error" gets the red badge, other values the grey one.
    html << "<li><span class=\"severity " << markupEscaped(finding.severity) << "\">"
         << markupEscaped(finding.severity) << "</span><span class=\"code\">"
         << markupEscaped(finding.code) << "</span> " << markupEscaped(finding.message)
         << " <span class=\"where\">in " << where.size()
         << (where.size() == 1 ? " picture: " : " pictures: ");
    for (std::size_t i = 0; i < where.size(); ++i) {
      html << (i == 0 ? "" : ", ") << "<a href=\"#" << where[i].id << "\">"
           << markupEscaped(where[i].caption) << "</a>";
    }
    html << "</span></li>\n";
  }
  html << "</ul>\n</details>\n";
}

}  // namespace

std::string galleryPageHtml(const GalleryPage& page) {
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<meta name=\"viewport\" content=\"width=device-width\">\n"
       << "<title>" << markupEscaped(page.title) << "</title>\n";
  writeStyle(html);
  html << "</head>\n<body>\n";
  // The choices come before the header and main so that CSS can follow the checked one.
  for (const int scale : kScales) {
    // The shared name makes the inputs one choice, and the first scale starts checked so a label
    // is highlighted from the outset.
    html << "<input type=\"radio\" class=\"scale-choice\" name=\"scale\" id=\"scale-" << scale
         << "\"" << (scale == kScales[0] ? " checked" : "") << ">\n";
  }
  html << "<header>\n<h1>" << markupEscaped(page.title) << "</h1>\n";
  if (!page.subtitle.empty()) html << "<p>" << markupEscaped(page.subtitle) << "</p>\n";
  html << "<div class=\"scale\"><span>Image scale</span>";
  for (const int scale : kScales) {
    html << "<label for=\"scale-" << scale << "\">" << scale << "\u00D7</label>";
  }
  html << "</div>\n<nav>";
  for (std::size_t i = 0; i < page.sections.size(); ++i) {
    // Ids come from the position, counted from 1, so titles may repeat or hold spaces. The nav
    // links and the sections below must number alike.
    html << "<a href=\"#section-" << i + 1 << "\">" << markupEscaped(page.sections[i].title)
         << "</a>";
  }
  html << "</nav>\n</header>\n<main>\n";
  for (std::size_t i = 0; i < page.sections.size(); ++i) {
    const GallerySection& section = page.sections[i];
    const std::string sectionId = "section-" + std::to_string(i + 1);
    const std::string findingsId = sectionId + "-findings";
    html << "<section id=\"" << sectionId << "\">\n<h2>" << markupEscaped(section.title)
         << "</h2>\n";
    // Starts again for each section but not for each group: with groups of three and two pictures
    // in section 2, the second group opens with "section-2-picture-4".
    std::size_t picture = 0;
    for (const GalleryGroup& group : section.groups) {
      if (!group.title.empty()) html << "<h3>" << markupEscaped(group.title) << "</h3>\n";
      // Pictures run from right to left, while the style sheet sets captions back to left to
      // right.
      html << "<div class=\"grid\" dir=\"rtl\">\n";
      for (const GalleryPicture& shown : group.pictures) {
        writePicture(html, shown, sectionId + "-picture-" + std::to_string(++picture), findingsId);
      }
      html << "</div>\n";
    }
    writeFindings(html, section, sectionId, findingsId);
    html << "</section>\n";
  }
  html << "</main>\n</body>\n</html>\n";
  return html.str();
}

}  // namespace host
