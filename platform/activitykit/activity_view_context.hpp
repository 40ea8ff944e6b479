#pragma once

// ActivityViewContext: what a Live Activity's view functions are given.

#include "platform/activitykit/activity_attributes.hpp"

namespace activitykit {

template <ActivityAttributes Attributes>
struct ActivityViewContext {
  Attributes attributes;
  typename Attributes::ContentState state;  // the latest state from the host app
};

}  // namespace activitykit
