#pragma once
// The part of a canvas's state that painting a window saves, changes and restores:
// its offsets and its clip rectangle.
#include <windows.h>

#include "kzcore.h"

namespace kz {

class CanvasState {
 public:
  // Saves the state of canvas (null: nothing is saved or changed).
  explicit CanvasState(ICanvas* canvas);
  ~CanvasState();  // restores what was saved
  CanvasState(const CanvasState&) = delete;
  CanvasState& operator=(const CanvasState&) = delete;

  // Moves the canvas origin to (x, y) and clips it to the rectangle, all in the
  // coordinates of the canvas's device area.
  HRESULT move(short x, short y, short clipLeft, short clipTop, short clipWidth, short clipHeight);
  bool saved() const { return saved_; }

 private:
  ICanvas* canvas_;
  bool saved_ = false;
  short x_offset_ = 0, y_offset_ = 0;
  short clip_[4] = {};
};

}  // namespace kz
