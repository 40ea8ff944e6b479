#include "workbench/gate/gallery_page.hpp"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "platform/foundation/markup_text.hpp"

namespace host {
namespace {

using foundation::markupEscaped;

// The scales the page offers; 1 shows a point as one CSS pixel, as the phone's screen does.
constexpr int kScales[] = {1, 2, 3};

// A relative file path as a URL path: a '#', '?' or '%' in a name would otherwise end or change it.
std::string urlPath(std::string_view path) {
  std::string url;
  for (const char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      url += escaped;
    }
  }
  return url;
}

std::string cssLength(double pixels) {
  std::ostringstream length;
  length.precision(6);
  length << pixels << "px";
  return length.str();
}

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
      // Findings wrap within the picture's width (at least a readable column).
      << ".findings{font-size:11px;margin:4px 0 0;padding:0;list-style:none;color:#8a3b00;"
         "width:max(160px,calc(var(--w) * var(--scale)))}\n"
      << ".findings li{margin-top:2px}\n"
      << ".findings .code{font-weight:600}\n";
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

void writePicture(std::ostringstream& html, const GalleryPicture& picture) {
  html << "<figure><div class=\"" << backdropClass(picture.backdrop) << "\"><img src=\""
       << markupEscaped(urlPath(picture.file)) << "\" alt=\"" << markupEscaped(picture.caption)
       << "\" style=\"--w:" << cssLength(picture.points.width)
       << ";--h:" << cssLength(picture.points.height) << "\"></div><figcaption>"
       << markupEscaped(picture.caption) << "</figcaption>";
  if (!picture.findings.empty()) {
    html << "<ul class=\"findings\" dir=\"ltr\" style=\"--w:" << cssLength(picture.points.width)
         << "\">";
    for (const auto& [code, message] : picture.findings) {
      html << "<li><span class=\"code\">" << markupEscaped(code) << "</span> "
           << markupEscaped(message) << "</li>";
    }
    html << "</ul>";
  }
  html << "</figure>\n";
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
    html << "<a href=\"#section-" << i + 1 << "\">" << markupEscaped(page.sections[i].title)
         << "</a>";
  }
  html << "</nav>\n</header>\n<main>\n";
  for (std::size_t i = 0; i < page.sections.size(); ++i) {
    const GallerySection& section = page.sections[i];
    html << "<section id=\"section-" << i + 1 << "\">\n<h2>" << markupEscaped(section.title)
         << "</h2>\n";
    for (const GalleryGroup& group : section.groups) {
      if (!group.title.empty()) html << "<h3>" << markupEscaped(group.title) << "</h3>\n";
      html << "<div class=\"grid\" dir=\"rtl\">\n";
      for (const GalleryPicture& picture : group.pictures) writePicture(html, picture);
      html << "</div>\n";
    }
    html << "</section>\n";
  }
  html << "</main>\n</body>\n</html>\n";
  return html.str();
}

}  // namespace host
