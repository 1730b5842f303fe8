/*
 * Reads a canvas's offsets and clip rectangle on construction, lets move() change them and writes
 * them back on destruction. With a null canvas or a failed read, move() answers S_FALSE and the
 * destructor does nothing.
 */
#include "shell/window/canvas_state.h"

namespace kz {

CanvasState::CanvasState(ICanvas* canvas) : canvas_(canvas) {
  if (!canvas_) return;
  saved_ = SUCCEEDED(canvas_->get_XOffset(&x_offset_)) && SUCCEEDED(canvas_->get_YOffset(&y_offset_)) &&
           SUCCEEDED(canvas_->GetClipRect(&clip_[0], &clip_[1], &clip_[2], &clip_[3]));
}

CanvasState::~CanvasState() {
  if (!saved_) return;
  canvas_->put_XOffset(x_offset_);
  canvas_->put_YOffset(y_offset_);
  canvas_->SetClipRect(clip_[0], clip_[1], clip_[2], clip_[3]);
}

HRESULT CanvasState::move(short x, short y, short clipLeft, short clipTop, short clipWidth, short clipHeight) {
  if (!saved_) return S_FALSE;
  // A failed step skips the rest; the destructor still restores all three.
  HRESULT hr = canvas_->put_XOffset(x);
  if (SUCCEEDED(hr)) hr = canvas_->put_YOffset(y);
  if (SUCCEEDED(hr)) hr = canvas_->SetClipRect(clipLeft, clipTop, clipWidth, clipHeight);
  return hr;
}

}  // namespace kz
