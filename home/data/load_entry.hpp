#pragma once

// loadEntry: the home widget's entry as the host app last left it in the app group's shared store
// "group.toval". It never fails: an unopenable store, a missing key or a value of the wrong kind
// falls back (no leave, state "none", no time), and the user counts as signed out exactly when the
// store cannot be opened or holds neither a state text nor an integer leave value. Each call opens
// the store afresh and keeps nothing; it never writes.

#include "home/data/toval_entry.hpp"

namespace toval {

TovalEntry loadEntry();

}  // namespace toval
