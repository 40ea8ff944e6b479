#pragma once

// One change said once: the snapshots of a run that did not pass, grouped by the edits they make
// to what is shown. Eight variants of a widget whose leave balance went from 12 to 13 are one
// group, `Text "12" → "13"`, however their frames moved and however many pixels changed.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workbench/gate/snapshot_gate.hpp"

namespace host {

// The runs of words that turn `from` into `to`, word by word: "رصيد 12 يومًا" → "رصيد 13 يومًا"
// is {"12", "13"}, as is "12" → "13", so a label and a text that change alike are the same edit.
// Words are what lies between spaces, less the punctuation around them ("12," in a label joined
// with ", " is the word "12"); an empty side is a run added or removed.
std::vector<std::pair<std::string, std::string>> wordChanges(std::string_view from,
                                                             std::string_view to);

// Groups the results that are neither passes nor orphans. Snapshots that differ are one group
// when their content edits (texts and labels word by word, colours, fills, weights, kinds, nodes
// added or removed, links) are the same set; without any, when their geometry says the same; and
// without a difference in the trees, all those whose pixels alone differ. Snapshots without a
// reference are one group, unreadable references one per reason, snapshots that cannot be drawn
// one per error. A group also shares its outcome and whether it was recorded and fails. Failing
// groups come first; within each part, groups and their members keep the run's order.
std::vector<DifferenceGroup> groupDifferences(const std::vector<SnapshotResult>& results);

// The words of a group, as a log or an annotation says them: the first `most` differences and
// then "and N more".
std::string groupWords(const DifferenceGroup& group, std::size_t most = 3);

}  // namespace host
