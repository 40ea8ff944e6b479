#pragma once

// A recorded drawing: value operations in painting order, in points with the origin at the top
// left. Receivers play it back: Cairo onto PNG or SVG, or a recorder for tests.

#include <cstddef>
#include <variant>
#include <vector>

#include "platform/foundation/geometry.hpp"
#include "platform/render/paint.hpp"
#include "platform/text/text_request.hpp"

namespace render {

struct FillRect {
  foundation::Rect rect;
  Paint paint;
  friend bool operator==(const FillRect&, const FillRect&) = default;
};

// Corners are circular arcs, the radius capped at half the shorter side; the platform's continuous
// corners differ from them by under a point at widget sizes.
struct FillRoundedRect {
  foundation::Rect rect;
  double cornerRadius = 0;
  Paint paint;
  friend bool operator==(const FillRoundedRect&, const FillRoundedRect&) = default;
};

// The ellipse inscribed in `rect`; a circle when the rect is square.
struct FillEllipse {
  foundation::Rect rect;
  Paint paint;
  friend bool operator==(const FillEllipse&, const FillEllipse&) = default;
};

// Shaped text, as the text measurer measured `request`, placed in `frame`.
struct DrawText {
  text::TextRequest request;
  foundation::Rect frame;
  foundation::RGBA color;
  friend bool operator==(const DrawText&, const DrawText&) = default;
};

// Until the matching PopClip, nothing is drawn outside the rounded rect (intersected with any
// clip already in force).
struct PushClipRoundedRect {
  foundation::Rect rect;
  double radius = 0;
  friend bool operator==(const PushClipRoundedRect&, const PushClipRoundedRect&) = default;
};

struct PopClip {
  friend bool operator==(const PopClip&, const PopClip&) = default;
};

using Operation =
    std::variant<FillRect, FillRoundedRect, FillEllipse, DrawText, PushClipRoundedRect, PopClip>;

class DisplayList {
 public:
  // A PopClip with no clip to close is a broken invariant; clips still open at the end close
  // there.
  void append(Operation operation);

  const std::vector<Operation>& operations() const { return operations_; }
  std::size_t size() const { return operations_.size(); }
  bool empty() const { return operations_.empty(); }
  int openClips() const { return openClips_; }

  friend bool operator==(const DisplayList&, const DisplayList&) = default;

 private:
  std::vector<Operation> operations_;
  int openClips_ = 0;
};

class DisplayListReceiver {
 public:
  virtual ~DisplayListReceiver();
  virtual void fillRect(const FillRect& op) = 0;
  virtual void fillRoundedRect(const FillRoundedRect& op) = 0;
  virtual void fillEllipse(const FillEllipse& op) = 0;
  virtual void drawText(const DrawText& op) = 0;
  virtual void pushClipRoundedRect(const PushClipRoundedRect& op) = 0;
  virtual void popClip(const PopClip& op) = 0;
};

// Hands every operation to `receiver`, in order.
void play(const DisplayList& list, DisplayListReceiver& receiver);

}  // namespace render
