#pragma once

// The home-screen widget's registration: kind, provider, content, gallery name and description,
// and sizes.

#include "home/data/toval_entry.hpp"
#include "home/data/toval_provider.hpp"
#include "platform/ui/view.hpp"
#include "platform/widgetkit/static_configuration.hpp"

namespace toval {

// The view the host renders for each entry: the container, with the tap link attached.
ui::View tovalHomeWidgetContent(TovalEntry entry);

struct TovalHomeWidget {
  using Configuration = widgetkit::StaticConfiguration<TovalProvider, ui::View (*)(TovalEntry)>;
  Configuration body() const;
};

}  // namespace toval
