#pragma once

// Where a presentation's self-updating timers were drawn and whether their text fits there.

#include <string>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/layout/laid_out_node.hpp"
#include "platform/text/text_measurer.hpp"
#include "platform/ui/resolved_view.hpp"

namespace host {

struct TimerPlacement {
  ui::Text::Timer timer;
  std::string text;        // as shown, after truncation
  foundation::Rect frame;  // the text's, in surface coordinates
  foundation::Size slot;   // the box it may use: its frame's bounds within the host's region
  double idealWidth = 0;   // the text's width on one line
  int lines = 0;
  bool truncated = false;
};

// Every drawn timer of `root`, laid out as `tree` in the region `region` the host gave it. A
// timer's slot is the region narrowed by the maximum width and height of the nearest flexible frame
// around it; without one, the region itself.
std::vector<TimerPlacement> timerPlacements(const ui::ResolvedNode& root,
                                            const layout::LaidOutNode& tree,
                                            foundation::Rect region, text::TextMeasurer& measurer);

}  // namespace host
