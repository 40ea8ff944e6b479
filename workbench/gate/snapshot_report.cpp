/*
 * Builds an HTML page in memory from a gate run and writes it as index.html in the report's
 * folder. Page appends its sections to one stream in a fixed order: renderer warning, failures,
 * approval, what was recorded, passes. A section with nothing to say writes nothing, except the
 * passes, which are written even when there are none. Style and script are inlined and find
 * elements by class, id, radio value and data-name, so a change to the markup of a section has to
 * be matched in both. Names, messages and difference lines from the run are escaped before they
 * enter the stream.
 */
#include "workbench/gate/snapshot_report.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/foundation/markup_text.hpp"
#include "workbench/gate/failure_images.hpp"
#include "workbench/gate/gallery_page.hpp"
#include "workbench/gate/gate_summary.hpp"
#include "workbench/gate/image_comparison.hpp"
#include "workbench/output/atomic_file.hpp"

namespace host {
namespace {

using foundation::markupEscaped;

using Outcome = SnapshotResult::Outcome;

// The report's images are drawn at 3x; a point is one CSS pixel.
constexpr int kPixelsPerPoint = 3;
// A pixel of the zoom is at least this many CSS pixels, and the crop is magnified towards
// kZoomSide CSS pixels when it is small, up to kLargestZoom.
constexpr int kSmallestZoom = 8;
constexpr int kLargestZoom = 32;
constexpr int kZoomSide = 320;

// Turns quotes into entities too, which isolatedQuotes() looks for and which lets the result stand
// inside a quoted attribute.
std::string escaped(std::string_view text) {
  return markupEscaped(text);
}

// Each quoted text of a line in a <bdi> of its own, so that an Arabic text keeps its place in the
// line ("Text "..." → "..."") instead of reordering the words around it.
std::string isolatedQuotes(const std::string& escapedLine) {
  // Works on escaped text, where a quote is already an entity. The lazy group ends at the next
  // quote, so a line with two quoted texts gets two bdi elements; a greedy one would run from the
  // first quote to the last. Static, so that the pattern is compiled once and not for each line.
  static const std::regex quoted("&quot;(.*?)&quot;");
  return std::regex_replace(escapedLine, quoted, "&quot;<bdi>$1</bdi>&quot;");
}

// A part as a CSS percentage with six significant digits, kept within 0 to 100: 30 of 900 gives
// 3.33333%. A whole of zero gives 0% instead of a division by zero.
std::string percentOf(double part, double whole) {
  std::ostringstream text;
  text.precision(6);
  text << (whole > 0 ? std::clamp(part / whole * 100, 0.0, 100.0) : 0) << "%";
  return text.str();
}

// The longer side decides, in whole steps so that each image pixel becomes a square of equal size.
// A 20 by 12 box gives 320 / 20 = 16; a 5 by 5 box gives 64, lowered to 32; a 100 by 10 box gives
// 3, raised to 8, and so is drawn 800 wide. The 1 in the maximum keeps an empty box from dividing
// by zero.
int zoomScale(const PixelBox& box) {
  const int side = std::max({box.width, box.height, 1});
  return std::clamp(kZoomSide / side, kSmallestZoom, kLargestZoom);
}

// Decides both whether groupArticle() draws an accept box and whether approval() writes the list
// those boxes fill. The two must agree: without the list the script stops before it wires any box.
bool acceptable(const DifferenceGroup& group) {
  return group.failing && (group.outcome == Outcome::failed || group.outcome == Outcome::missing ||
                           group.outcome == Outcome::unreadable);
}

// Has to give the same ids that member() and the orphan list write with "snapshot-" and passes()
// writes with "pass-", or the links of findingsList() lead nowhere.
std::string snapshotAnchor(const SnapshotResult& result) {
  return (result.outcome == Outcome::passed ? "pass-" : "snapshot-") + result.name;
}

// The views switch without script: a checked radio shows a later sibling through the ~ selector,
// so in views() the radios must come before the view blocks, under the same parent, and each radio
// value needs its rule here. Light and dark differ only in the variables at the top.
const char* style() {
  // In the blink view the upper picture and its captions share a period of 1.2 s and steps(1),
  // which jumps instead of fading: the first 0.6 s show the reference and its caption, the next
  // 0.6 s the actual and its caption. Changing one duration alone would let the caption drift from
  // the picture it names.
  return R"css(
:root{color-scheme:light dark;--bg:#f2f2f7;--card:#fff;--text:#1c1c1e;--muted:#545458;
--line:#c7c7cc;--link:#0a58ca;--fail:#b3000f;--note:#fff4e5;--image:#e5e5ea;--focus:#0a58ca;
--change:#d4007f;--chip:#e5e5ea}
@media (prefers-color-scheme:dark){:root{--bg:#000;--card:#1c1c1e;--text:#f2f2f7;--muted:#aeaeb2;
--line:#48484a;--link:#7cb8ff;--fail:#ff6961;--note:#3a2a12;--image:#2c2c2e;--focus:#7cb8ff;
--change:#ff4fb8;--chip:#3a3a3c}}
*{box-sizing:border-box}
body{font-family:system-ui,'Noto Sans',sans-serif;margin:0;padding:16px 24px 24px;
background:var(--bg);color:var(--text);font-size:14px;line-height:1.4}
a{color:var(--link)}
:focus-visible{outline:2px solid var(--focus);outline-offset:2px}
h1{font-size:20px;margin:0}
header{display:flex;flex-wrap:wrap;align-items:baseline;gap:4px 16px;margin-bottom:12px}
#summary{margin:0;font-weight:600}
h2{font-size:16px;margin:16px 0 8px}
h3{font-size:15px;margin:0 0 4px}
.renderer,.group,#approval,details.fold{background:var(--card);border-radius:12px;
padding:10px 14px;margin-bottom:12px}
.renderer{background:var(--note)}
.group.failure{border-left:6px solid var(--fail)}
ul.differences{margin:4px 0;padding-left:20px}
ul.differences li,.name{font-family:ui-monospace,monospace;font-size:13px}
.accept{margin:6px 0;font-weight:600}
.accept input{width:18px;height:18px;vertical-align:-3px;margin-right:6px}
details.snapshot{border-top:1px solid var(--line);padding:6px 0}
details.snapshot>summary{cursor:pointer}
.outcome{color:var(--muted)}
.views{margin-top:6px}
.views>input{position:absolute;opacity:0;width:1px;height:1px;margin:0}
.views>label{display:inline-block;padding:2px 10px;border:1px solid var(--line);border-radius:6px;
margin:0 4px 6px 0;cursor:pointer}
.views>input:checked+label{background:var(--text);color:var(--bg);border-color:var(--text)}
.views>input:focus-visible+label{outline:2px solid var(--focus);outline-offset:2px}
.view{display:none}
.views>input[value=side]:checked~.side,.views>input[value=slider]:checked~.slider,
.views>input[value=blink]:checked~.blink,.views>input[value=zoom]:checked~.zoom{display:block}
.pictures{display:flex;flex-wrap:wrap;gap:12px;align-items:flex-start}
figure{margin:0}
figcaption{font-size:12px;color:var(--muted)}
.shot{position:relative;display:block;line-height:0}
.shot img,.stack img{display:block;background:var(--image)}
.changed{position:absolute;outline:2px solid var(--change);outline-offset:2px;pointer-events:none}
.stack{position:relative;display:inline-block;line-height:0}
.stack .over{position:absolute;left:0;top:0}
.wipe .over{clip-path:inset(0 0 0 var(--at,50%))}
.wipe .line{position:absolute;top:0;bottom:0;left:var(--at,50%);border-left:2px solid var(--change)}
.wipe-control{display:flex;align-items:center;gap:8px;margin-top:6px;font-size:12px}
@keyframes blink{0%{opacity:0}50%{opacity:1}}
.blink .over,.blink .shows-actual{animation:blink 1.2s steps(1) infinite}
@keyframes blink-caption{0%{opacity:1}50%{opacity:0}}
.blink .shows-reference{animation:blink-caption 1.2s steps(1) infinite}
.blink .caption{position:relative;display:block;height:1.4em;font-size:12px}
.blink .caption span{position:absolute;left:0}
.pause:checked~.stack .over,.pause:checked~.caption span{animation-play-state:paused}
.zoomed{display:flex;gap:12px;overflow:auto;max-height:70vh;max-width:100%;padding:4px}
.zoomed img{image-rendering:pixelated;display:block;
background:var(--image)}
.findings{list-style:none;padding:0;margin:4px 0}
.findings li{margin:2px 0}
.severity{display:inline-block;min-width:56px;text-align:center;border-radius:4px;padding:0 4px;
font-size:12px;background:var(--chip);color:var(--text)}
.severity.error{background:var(--fail);color:var(--card)}
.where{color:var(--muted)}
#approval textarea{display:block;width:100%;max-width:640px;font-family:ui-monospace,monospace;
background:var(--card);color:var(--text);border:1px solid var(--line);border-radius:6px}
#approval button{margin:6px 6px 0 0;padding:3px 12px}
#approval p{margin:4px 0}
details.fold>summary{cursor:pointer;font-weight:600}
.names{columns:18em;font-family:ui-monospace,monospace;font-size:12px;padding-left:20px}
)css";
}

// Moves the wipe line and gathers the accepted names; switching views and blinking need no script.
// The sliders are wired before the early return, so they also work on a page that has no approval
// section.
const char* script() {
  // gather() rebuilds the list from the boxes at each change, so unticking a group removes its
  // names with no bookkeeping. It also runs once at the start, which covers boxes a browser
  // restores as ticked after a reload. A box stands for the data-name elements inside its closest
  // .group. When the clipboard call fails or is not there, the list is selected and copied the old
  // way.
  return R"js(
(() => {
  for (const view of document.querySelectorAll('.view.slider')) {
    const range = view.querySelector('input[type=range]');
    const wipe = view.querySelector('.wipe');
    const follow = () => wipe.style.setProperty('--at', range.value + '%');
    range.addEventListener('input', follow);
    follow();
  }
  const list = document.getElementById('accepted');
  if (!list) return;
  const boxes = [...document.querySelectorAll('input.accept')];
  const copy = document.getElementById('copy-accepted');
  const save = document.getElementById('save-accepted');
  const status = document.getElementById('approval-status');
  const gather = () => {
    const names = boxes.filter((box) => box.checked).flatMap((box) =>
        [...box.closest('.group').querySelectorAll('[data-name]')].map((e) => e.dataset.name));
    list.value = names.map((name) => name + '\n').join('');
    copy.disabled = save.disabled = names.length === 0;
    status.textContent = names.length === 0 ? '' :
        names.length + (names.length === 1 ? ' snapshot' : ' snapshots') + ' accepted';
  };
  for (const box of boxes) box.addEventListener('change', gather);
  gather();
  copy.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(list.value);
    } catch {
      list.select();
      document.execCommand('copy');
    }
    status.textContent = 'Copied';
  });
  save.addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([list.value], {type: 'text/plain'}));
    link.download = 'accepted.txt';
    document.body.append(link);
    link.click();
    link.remove();
  });
})();
)js";
}

// Good for one page: html() appends to html_, so a second call would return the first page
// followed by another. It keeps a reference to the run, which has to outlive it.
class Page {
 public:
  explicit Page(const GateRun& run) : run_(run) {}

  // Writes the head, then lets each section append itself. The section methods return nothing and
  // communicate only through html_, so the order of the calls is the order on the page.
  std::string html() {
    html_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          << "<meta name=\"viewport\" content=\"width=device-width\">\n"
          << "<meta name=\"color-scheme\" content=\"light dark\">\n"
          << "<title>Snapshot report</title>\n<style>" << style() << "</style>\n</head>\n<body>\n"
          << "<header><h1>Snapshot report</h1><p id=\"summary\">" << escaped(summarySentence(run_))
          << "</p></header>\n<main>\n";
    renderer();
    failures();
    approval();
    recorded();
    passes();
    // The script stands at the end of the body because it looks up its elements as soon as it
    // runs; in the head it would find none of them.
    html_ << "</main>\n<script>" << script() << "</script>\n</body>\n</html>\n";
    return html_.str();
  }

 private:
  // Stands ahead of the failures and is left out entirely when the run lists no renderer
  // differences.
  void renderer() {
    if (run_.rendererDifferences.empty()) return;
    html_
        << "<section class=\"renderer\" id=\"renderer\" aria-labelledby=\"renderer-title\">"
           "<h2 id=\"renderer-title\">The references were drawn with another renderer</h2>\n<ul>\n";
    for (const std::string& line : run_.rendererDifferences) {
      html_ << "<li>" << escaped(line) << "</li>\n";
    }
    html_ << "</ul>\n</section>\n";
  }

  // Failing groups in the run's order, then failing orphans, then the findings of the groups'
  // snapshots. Orphans are picked from the results by outcome and not through the groups. The
  // number in the heading counts groups, not snapshots: one change seen in 40 snapshots is one
  // change to review.
  void failures() {
    std::vector<const SnapshotResult*> failingOrphans;
    std::vector<const SnapshotResult*> shown;  // the snapshots of failing groups
    for (const SnapshotResult& result : run_.results) {
      if (result.outcome == Outcome::orphan && result.failing) failingOrphans.push_back(&result);
    }
    std::size_t failingGroups = 0;
    // The flag adds 1 for a failing group and 0 for another.
    for (const DifferenceGroup& group : run_.groups) failingGroups += group.failing;
    if (failingGroups == 0 && failingOrphans.empty()) return;

    html_ << "<section id=\"failures\" aria-labelledby=\"failures-title\">\n"
          << "<h2 id=\"failures-title\">Failures: "
          << escaped(counted(failingGroups, "change", "changes")) << " to review</h2>\n";
    for (std::size_t g = 0; g < run_.groups.size(); ++g) {
      const DifferenceGroup& group = run_.groups[g];
      if (!group.failing) continue;
      groupArticle(g, group);
      // Members are indices into run_.results. The pointers kept here stay valid because the run
      // is const and not copied.
      for (const std::size_t member : group.members) shown.push_back(&run_.results[member]);
    }
    if (!failingOrphans.empty()) {
      html_ << "<article class=\"group failure orphans\" id=\"orphans\" "
               "aria-labelledby=\"orphans-title\"><h3 id=\"orphans-title\">"
            << escaped(counted(failingOrphans.size(), "reference", "references"))
            << " with no snapshot</h3>\n<p>A scenario renamed or removed? Re-record with "
               "<code>--record all</code> to remove "
            << (failingOrphans.size() == 1 ? "it" : "them") << ".</p>\n<ul class=\"differences\">";
      for (const SnapshotResult* orphan : failingOrphans) {
        // The id is the one snapshotAnchor() gives, but there is no data-name and the article has
        // no accept box, so an orphan does not get into the accepted list.
        html_ << "<li id=\"snapshot-" << escaped(orphan->name) << "\">" << escaped(orphan->name)
              << "</li>";
      }
      html_ << "</ul>\n</article>\n";
    }
    // Receives the members of failing groups only; the orphans are not in it.
    findingsList(shown, "failure-findings", "Findings of these snapshots");
    html_ << "</section>\n";
  }

  void groupArticle(std::size_t g, const DifferenceGroup& group) {
    // Numbered by the place in run_.groups, with groups that do not fail counted too: if the
    // second of three does not fail, the page has group-1 and group-3.
    const std::string id = "group-" + std::to_string(g + 1);
    html_ << "<article class=\"group failure\" id=\"" << id << "\" aria-labelledby=\"" << id
          << "-title\">\n<h3 id=\"" << id << "-title\">" << escaped(outcomeLabel(group)) << ", in "
          << escaped(counted(group.members.size(), "snapshot", "snapshots")) << "</h3>\n";
    // Nothing has been said before the group's own lines, hence the empty second list.
    differenceList(group.differences, {});
    if (acceptable(group)) {
      // The box must stay inside the article: the script climbs from it to the closest .group to
      // find the names it accepts.
      html_ << "<p class=\"accept\"><label><input type=\"checkbox\" class=\"accept\">Accept: "
            << (group.members.size() == 1 ? "this snapshot is" : "these snapshots are")
            << " right, re-record " << (group.members.size() == 1 ? "it" : "them")
            << "</label></p>\n";
    }
    for (std::size_t i = 0; i < group.members.size(); ++i) {
      // Only the first member starts unfolded; the others show their summary line until they are
      // opened.
      member(group.members[i], group, i == 0);
    }
    html_ << "</article>\n";
  }

  // Writes the lines that are not in saidAlready, compared as whole strings and kept in their
  // order. They are filtered before anything is written, so that a list with nothing left leaves
  // no empty ul behind.
  void differenceList(const std::vector<std::string>& lines,
                      const std::vector<std::string>& saidAlready) {
    std::vector<std::string> left;
    for (const std::string& line : lines) {
      if (std::find(saidAlready.begin(), saidAlready.end(), line) == saidAlready.end()) {
        left.push_back(line);
      }
    }
    if (left.empty()) return;
    html_ << "<ul class=\"differences\" dir=\"ltr\">\n";
    for (const std::string& line : left) {
      // Escape first, isolate second: the other way round the bdi tags would themselves be escaped
      // and show up as text.
      html_ << "<li>" << isolatedQuotes(escaped(line)) << "</li>\n";
    }
    html_ << "</ul>\n";
  }

  // A snapshot of a failing group; the first one's views are open.
  void member(std::size_t index, const DifferenceGroup& group, bool open) {
    // The index is passed on to views() as well, which makes its element ids from it.
    const SnapshotResult& result = run_.results[index];
    // The id is the target of links from the findings, and data-name is what the script collects
    // for the accepted list.
    html_ << "<details class=\"snapshot failure\" id=\"snapshot-" << escaped(result.name)
          << "\" data-name=\"" << escaped(result.name) << "\"" << (open ? " open" : "")
          << "><summary><span class=\"name\">" << escaped(result.name)
          << "</span> <span class=\"outcome\">" << escaped(result.kind) << ": "
          << escaped(outcomeLabel(result)) << "</span></summary>\n";
    // What the group's heading and words say already is not said again.
    std::vector<std::string> said = group.differences;
    // With lines A and B in the group and A, B and C in the snapshot, only C is written under the
    // snapshot; a snapshot that differs just as its group does gets no list.
    said.push_back(outcomeLabel(group));
    if (result.outcome == Outcome::missing) said.emplace_back("no reference");
    differenceList(result.differences, said);
    views(index, result);
    html_ << "</details>\n";
  }

  // Width and height are CSS pixels and reserve the picture's room before it loads lazily, so the
  // page does not jump. The extra text goes into the tag unescaped and must begin with a space, as
  // the class attribute passed by views() does.
  static std::string imageTag(const std::string& file, const std::string& alt, int width,
                              int height, const char* extra = "") {
    return "<img src=\"" + escaped(relativeUrl(file)) + "\" alt=\"" + escaped(alt) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" loading=\"lazy\"" +
           extra + ">";
  }

  // One full image of `pixels` (width and height), linked to its file, with the changed box
  // outlined on it.
  void shot(const SnapshotResult& result, const std::string& file, const char* role,
            std::pair<int, int> pixels) {
    const auto [pixelWidth, pixelHeight] = pixels;
    // The file's pixels are divided by 3 for display, so an image 1170 wide is shown 390 wide, and
    // the link opens it in full.
    html_ << "<figure><a class=\"shot\" href=\"" << escaped(relativeUrl(file)) << "\">"
          << imageTag(file, std::string(role) + " of " + result.name, pixelWidth / kPixelsPerPoint,
                      pixelHeight / kPixelsPerPoint);
    // Percentages of the picture's own size place the outline over the link, which is its
    // positioned parent. The same box is therefore computed anew for each picture: x = 300 is 25%
    // of a width of 1200 but 20% of 1500. Without a changed box there is no outline.
    if (const auto& box = result.changedBounds) {
      html_ << "<span class=\"changed\" aria-hidden=\"true\" style=\"left:"
            << percentOf(box->x, pixelWidth) << ";top:" << percentOf(box->y, pixelHeight)
            << ";width:" << percentOf(box->width, pixelWidth)
            << ";height:" << percentOf(box->height, pixelHeight) << "\"></span>";
    }
    html_ << "</a><figcaption>" << role << "</figcaption></figure>\n";
  }

  // Three cases: no actual image writes nothing, an actual without a reference is shown alone, and
  // with both there are side by side, slider and blink views, plus zoom when there are magnified
  // crops.
  void views(std::size_t index, const SnapshotResult& result) {
    if (result.actualImage.empty()) return;
    const bool compared = !result.referenceImage.empty();
    const std::pair actualSize{result.imageWidth, result.imageHeight};
    if (!compared) {
      html_ << "<div class=\"pictures\">\n";
      shot(result, result.actualImage, "actual", actualSize);
      html_ << "</div>\n";
      return;
    }
    // The index in run_.results makes the key unique on the page. Radios sharing a name form one
    // group, so with a shared key choosing a view in one snapshot would clear the choice in
    // another.
    const std::string key = "view-" + std::to_string(index + 1);
    const std::pair referenceSize{result.referenceWidth, result.referenceHeight};
    // The diff covers both.
    const std::pair diffSize{std::max(result.imageWidth, result.referenceWidth),
                             std::max(result.imageHeight, result.referenceHeight)};
    // Reference and actual each keep their own size, so in the stacked views they lie at the same
    // scale from the top left corner even when their sizes differ.
    const int width = result.imageWidth / kPixelsPerPoint;
    const int height = result.imageHeight / kPixelsPerPoint;
    const int referenceWidth = result.referenceWidth / kPixelsPerPoint;
    const int referenceHeight = result.referenceHeight / kPixelsPerPoint;
    // One crop stands for the three of them, and for changedBounds too, which the zoom view
    // dereferences without a check of its own.
    const bool zooms = !result.zoomActual.empty();
    html_ << "<div class=\"views\" role=\"radiogroup\" aria-label=\"Views of "
          << escaped(result.name) << "\">\n";
    bool first = true;
    // Each label directly follows its input because the style marks the chosen one through the +
    // selector. The first entry starts checked; it is never skipped, so some view is open from the
    // start.
    for (const auto& [value, label] :
         {std::pair{"side", "Side by side"}, std::pair{"slider", "Slider"},
          std::pair{"blink", "Blink"}, std::pair{"zoom", "Zoom"}}) {
      // Compared as a string_view because value is a plain char pointer, and == on pointers would
      // compare addresses.
      if (std::string_view(value) == "zoom" && !zooms) continue;
      html_ << "<input type=\"radio\" name=\"" << key << "\" id=\"" << key << "-" << value
            << "\" value=\"" << value << "\"" << (first ? " checked" : "") << "><label for=\""
            << key << "-" << value << "\">" << label << "</label>";
      first = false;
    }
    html_ << "\n<div class=\"view side\"><div class=\"pictures\">\n";
    shot(result, result.referenceImage, "reference", referenceSize);
    shot(result, result.actualImage, "actual", actualSize);
    shot(result, result.diffImage, "diff", diffSize);
    html_ << "</div></div>\n";

    // The reference lies below and sets the size of the stack; the actual lies over it and is
    // clipped from the left by the slider's value. At 0 only the actual is seen, at 50 the
    // reference fills the left half, and at 100 the actual is fully clipped.
    html_ << "<div class=\"view slider\"><div class=\"stack wipe\">"
          << imageTag(result.referenceImage, "reference of " + result.name, referenceWidth,
                      referenceHeight)
          << imageTag(result.actualImage, "actual of " + result.name, width, height,
                      " class=\"over\"")
          << "<span class=\"line\" aria-hidden=\"true\"></span></div>"
          << "<label class=\"wipe-control\">reference <input type=\"range\" min=\"0\" "
             "max=\"100\" value=\"50\" aria-label=\"Wipe from the reference to the actual of "
          << escaped(result.name) << "\"> actual</label></div>\n";

    // The pause box comes before the stack and the caption, since the style stops their animations
    // through a sibling selector that reaches only later elements.
    html_ << "<div class=\"view blink\"><input type=\"checkbox\" class=\"pause\" id=\"" << key
          << "-pause\"><label for=\"" << key << "-pause\"> Pause</label>\n<div class=\"stack\">"
          << imageTag(result.referenceImage, "reference of " + result.name, referenceWidth,
                      referenceHeight)
          << imageTag(result.actualImage, "actual of " + result.name, width, height,
                      " class=\"over\"")
          << "</div><span class=\"caption\" aria-hidden=\"true\"><span "
             "class=\"shows-reference\">reference</span><span "
             "class=\"shows-actual\">actual</span></span></div>\n";

    if (zooms) {
      // The sentence reports the changed box, while the pictures are sized from the crop. A crop
      // of 24 by 16 gets the scale 320 / 24 = 13 and is drawn at 312 by 208.
      const PixelBox& box = *result.changedBounds;
      const PixelBox& crop = result.zoomBox;
      const int scale = zoomScale(crop);
      html_ << "<div class=\"view zoom\"><p>The changed pixels: " << box.width << "×" << box.height
            << " px at (" << box.x << ", " << box.y << "), with " << kZoomMargin
            << " px around them, magnified " << scale << "×.</p>\n"
            << "<div class=\"zoomed\" tabindex=\"0\" role=\"region\" aria-label=\"The changed "
               "pixels of "
            << escaped(result.name) << ", magnified\">\n";
      for (const auto& [file, role] :
           {std::pair{&result.zoomReference, "reference"}, std::pair{&result.zoomActual, "actual"},
            std::pair{&result.zoomDiff, "diff"}}) {
        html_ << "<figure>"
              << imageTag(*file, std::string(role) + " of " + result.name + ", magnified",
                          crop.width * scale, crop.height * scale)
              << "<figcaption>" << role << "</figcaption></figure>\n";
      }
      html_ << "</div></div>\n";
    }
    html_ << "</div>\n";
  }

  // Each distinct finding of `snapshots` once, with the snapshots it appears in.
  void findingsList(const std::vector<const SnapshotResult*>& snapshots, const char* id,
                    const char* title) {
    struct Seen {
      const SurfaceFinding* finding;
      std::vector<const SnapshotResult*> in;
    };
    std::vector<Seen> seen;
    // Maps a finding to its place in seen. The map only recognises repeats; the page keeps the
    // order in which the findings first appear.
    std::map<std::tuple<int, std::string, std::string>, std::size_t> index;
    for (const SnapshotResult* result : snapshots) {
      for (const SurfaceFinding& finding : result->findings) {
        const auto key =
            std::tuple(static_cast<int>(finding.severity), finding.code, finding.message);
        // An existing key keeps its old position. A new one gets seen.size(), which is the place
        // the push_back on the next line fills, so the two lines belong together.
        const auto [at, added] = index.emplace(key, seen.size());
        if (added) seen.push_back({&finding, {}});
        auto& in = seen[at->second].in;
        // Snapshots are walked one after another, so a look at the last entry is enough to list a
        // snapshot once even if it has the same finding twice. X twice in A and once in B reads as
        // two snapshots, A and B.
        if (in.empty() || in.back() != result) in.push_back(result);
      }
    }
    if (seen.empty()) return;
    html_ << "<section class=\"finding-list\" aria-labelledby=\"" << id << "\"><h3 id=\"" << id
          << "\">" << title << "</h3>\n<ul class=\"findings\" dir=\"ltr\">\n";
    for (const Seen& item : seen) {
      // Serves as the visible word and as a CSS class; the style gives "error" a colour of its
      // own.
      const char* severity = widgetkit::nameOf(item.finding->severity);
      html_ << "<li><span class=\"severity " << severity << "\">" << severity << "</span> <strong>"
            << escaped(item.finding->code) << "</strong> " << escaped(item.finding->message)
            << " <span class=\"where\">in "
            << escaped(counted(item.in.size(), "snapshot", "snapshots")) << ": ";
      for (std::size_t i = 0; i < item.in.size(); ++i) {
        html_ << (i == 0 ? "" : ", ") << "<a href=\"#" << escaped(snapshotAnchor(*item.in[i]))
              << "\">" << escaped(item.in[i]->name) << "</a>";
      }
      html_ << "</span></li>\n";
    }
    html_ << "</ul>\n</section>\n";
  }

  // Written when at least one group can be accepted. It starts with an empty list and disabled
  // buttons, which the script fills and enables; its ids are the ones the script looks up.
  void approval() {
    std::size_t groups = 0;
    for (const DifferenceGroup& group : run_.groups) groups += acceptable(group);
    if (groups == 0) return;
    html_ << "<section id=\"approval\" aria-labelledby=\"approval-title\">\n"
             "<h2 id=\"approval-title\">Approval</h2>\n"
             "<p>Accept the changes that are right: their snapshots gather here. Save the list "
             "and re-record exactly those snapshots with <code>record --only accepted.txt</code> "
             "and this run's other options.</p>\n"
             "<label for=\"accepted\">Accepted snapshots, one a line</label>\n"
             "<textarea id=\"accepted\" rows=\"3\" readonly></textarea>\n"
             "<button type=\"button\" id=\"copy-accepted\" disabled>Copy</button>"
             "<button type=\"button\" id=\"save-accepted\" disabled>Save as accepted.txt</button>"
             "<span id=\"approval-status\" role=\"status\"></span>\n</section>\n";
  }

  // What did not pass and does not fail: recorded or removed by this run.
  void recorded() {
    std::vector<std::string> lines;
    for (const DifferenceGroup& group : run_.groups) {
      // Each group that does not fail becomes one line, however many snapshots it has.
      if (!group.failing) lines.push_back(groupLine(run_, group, group.members.size()));
    }
    for (const SnapshotResult& result : run_.results) {
      if (result.outcome == Outcome::orphan && !result.failing) lines.push_back(orphanLine(result));
    }
    if (lines.empty()) return;
    // Counts the snapshots behind those lines, so two groups of 3 and 5 members read as 8
    // snapshots. Orphans are left out of this sum, and removals are told from run_.removed
    // instead.
    std::size_t snapshots = 0;
    for (const DifferenceGroup& group : run_.groups) {
      if (!group.failing) snapshots += group.members.size();
    }
    html_ << "<details class=\"fold\" id=\"recorded\"><summary>Recorded by this run: "
          << escaped(counted(snapshots, "snapshot", "snapshots"));
    if (run_.removed > 0) {
      html_ << ", " << escaped(counted(run_.removed, "orphan removed", "orphans removed"));
    }
    html_ << "</summary>\n<ul class=\"differences\" dir=\"ltr\">\n";
    for (const std::string& line : lines)
      html_ << "<li>" << isolatedQuotes(escaped(line)) << "</li>\n";
    html_ << "</ul>\n</details>\n";
  }

  // Passes are listed by name without pictures, inside a fold. Two numbers describe their
  // findings: how many snapshots have any, and how many different ones there are.
  void passes() {
    std::vector<const SnapshotResult*> passed;
    std::size_t withFindings = 0;
    for (const SnapshotResult& result : run_.results) {
      if (result.outcome != Outcome::passed) continue;
      passed.push_back(&result);
      withFindings += !result.findings.empty();
    }
    // Uses the same three parts as the key in findingsList(), so the number in the summary matches
    // the entries listed under it. Two passes sharing one finding count as 2 with findings and 1
    // distinct.
    std::set<std::tuple<int, std::string, std::string>> distinct;
    for (const SnapshotResult* result : passed) {
      for (const SurfaceFinding& finding : result->findings) {
        distinct.emplace(static_cast<int>(finding.severity), finding.code, finding.message);
      }
    }
    html_ << "<details class=\"fold\" id=\"passes\"><summary>" << passed.size() << " passed";
    if (withFindings > 0) {
      html_ << ", " << withFindings << " with findings ("
            << escaped(counted(distinct.size(), "distinct finding", "distinct findings")) << ")";
    }
    html_ << "</summary>\n";
    findingsList(passed, "pass-findings", "Findings of the passes");
    html_ << "<ul class=\"names\">\n";
    for (const SnapshotResult* result : passed) {
      html_ << "<li id=\"pass-" << escaped(result->name) << "\">" << escaped(result->name);
      // A passed snapshot can still carry difference lines; they follow its name in brackets as
      // notes.
      for (const std::string& note : result->differences) html_ << " (" << escaped(note) << ")";
      html_ << "</li>\n";
    }
    html_ << "</ul>\n</details>\n";
  }

  // The sections keep pointers to results and findings inside it while they write.
  const GateRun& run_;
  std::ostringstream html_;
};

}  // namespace

void writeReport(const GateRun& run, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  writeFileAtomically(folder / "index.html", Page(run).html(), Keeping::remade);
}

}  // namespace host
