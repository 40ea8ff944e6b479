#pragma once

// A receiver that records what it is handed, so tests can compare drawings as values.

#include "platform/render/display_list.hpp"

namespace render {

class RecordingReceiver final : public DisplayListReceiver {
 public:
  void fillRect(const FillRect& op) override { recorded_.append(op); }
  void fillRoundedRect(const FillRoundedRect& op) override { recorded_.append(op); }
  void fillEllipse(const FillEllipse& op) override { recorded_.append(op); }
  void drawText(const DrawText& op) override { recorded_.append(op); }
  void pushClipRoundedRect(const PushClipRoundedRect& op) override { recorded_.append(op); }
  void popClip(const PopClip& op) override { recorded_.append(op); }

  const DisplayList& recorded() const { return recorded_; }

 private:
  DisplayList recorded_;
};

}  // namespace render
