// CWindow: painting and invalidation.
#include "module/automation.h"
#include "shell/frame/frame_internal.h"
#include "shell/shell/shell_internal.h"
#include "shell/window/canvas_state.h"
#include "shell/window/window.h"

// Every event keeps its window alive while listeners run (see fire); GCC then warns about
// the use of a window after a Release that it cannot see is never the last one.
#pragma GCC diagnostic ignored "-Wuse-after-free"

namespace kz {

// ---- Painting and invalidation ------------------------------------------------------------

void CWindow::paint_tree(short left, short top, short width, short height, ICanvas* canvas) {
  // Nothing outside the requested rectangle is drawn: a hidden window, or one that does not
  // meet the rectangle, skips its whole subtree (children lie inside their parent).
  if (!is_visible() || suppress_paint_) return;
  int x = frame_x(), y = frame_y();
  int clip_left = left > x ? left : x;
  int clip_top = top > y ? top : y;
  int clip_right = (left + width) < (x + width_) ? (left + width) : (x + width_);
  int clip_bottom = (top + height) < (y + height_) ? (top + height) : (y + height_);
  if (clip_right <= clip_left || clip_bottom <= clip_top) return;
  short area_left = static_cast<short>(clip_left), area_top = static_cast<short>(clip_top);
  short area_width = static_cast<short>(clip_right - clip_left),
        area_height = static_cast<short>(clip_bottom - clip_top);
  if (painting_) {
    // A loop turned from inside this window's own Painting: the area waits for the next
    // flush instead of painting the window again inside itself.
    if (IShellInternal* s = shell()) s->AddInvalidateWindow(this, area_left, area_top, area_width, area_height);
    return;
  }
  Ref<IWindow> keep = Ref<IWindow>::share(automation());  // a listener may destroy the window
  {
    CanvasState state(canvas);
    state.move(static_cast<short>(x + virtual_x_), static_cast<short>(y + virtual_y_), area_left, area_top, area_width,
               area_height);
    painting_ = true;
    fire(KZ_EVENT(IWindowEvents, Painting), automation(), canvas);
    painting_ = false;
  }
  // A listener may destroy or move any window of the tree: each child is held while it
  // paints, and the walk goes on from the child, or from the sibling that followed it
  // when the child left this window.
  Ref<CWindow> child = first_child_;
  while (child) {
    Ref<CWindow> after = child->next_;
    child->paint_tree(area_left, area_top, area_width, area_height, canvas);
    if (child->parent_ == this)
      child = child->next_;
    else if (after && after->parent_ == this)
      child = after;
    else
      child.reset();
  }
}

STDMETHODIMP CWindow::Paint(short Left, short Top, short Width, short Height, short XOffset, short YOffset,
                            ICanvas* canvas) {
  // The rectangle is given relative to (XOffset, YOffset) in the canvas's device area.
  paint_tree(static_cast<short>(Left + XOffset), static_cast<short>(Top + YOffset), Width, Height, canvas);
  return S_OK;
}

STDMETHODIMP CWindow::PaintDirect(short Left, short Top, short Width, short Height, ICanvas* canvas) {
  // Direct painting draws straight into the given canvas at the window's frame position.
  paint_tree(static_cast<short>(frame_x() + Left), static_cast<short>(frame_y() + Top), Width, Height, canvas);
  return S_OK;
}

STDMETHODIMP CWindow::CanDrawDirect(VARIANT_BOOL* canDraw) {
  // Every window paints through the off-screen buffer on the desktop.
  return canDraw ? (*canDraw = VARIANT_FALSE, S_OK) : E_POINTER;
}
STDMETHODIMP CWindow::CanScrollDirect(VARIANT_BOOL* canScroll) {
  return canScroll ? (*canScroll = VARIANT_FALSE, S_OK) : E_POINTER;
}

STDMETHODIMP CWindow::Invalidate() {
  // A hidden window, or one outside any frame, has nothing on the screen to repaint.
  if (!is_visible() || !frame_) return S_OK;
  IShellInternal* s = shell();
  return s ? s->AddInvalidateWindow(this, frame_x(), frame_y(), width_, height_) : S_OK;
}

STDMETHODIMP CWindow::InvalidateArea(short Left, short Top, short Width, short Height) {
  if (!is_visible() || !frame_) return S_OK;
  int vx = virtual_x_, vy = virtual_y_;
  int left = Left, top = Top, width = Width, height = Height;
  if (left < -vx) {
    width = vx + left + width;
    left = -vx;
  }
  if (top < -vy) {
    height = vy + top + height;
    top = -vy;
  }
  if (vx + left + width > width_) width = width_ - vx - left;
  if (vy + top + height > height_) height = height_ - vy - top;
  IShellInternal* s = shell();
  if (!s) return S_OK;
  return s->AddInvalidateWindow(this, static_cast<short>(left_ + origin_x_ + vx + left),
                                static_cast<short>(top_ + origin_y_ + vy + top), static_cast<short>(width),
                                static_cast<short>(height));
}

void CWindow::repaint_uncovered(CWindow* parent, const ShownArea& area) {
  if (!area.on || !parent || !parent->frame_) return;
  if (IShellInternal* s = parent->shell()) s->AddInvalidateWindow(parent, area.left, area.top, area.width, area.height);
}

STDMETHODIMP CWindow::Refresh() { return Invalidate(); }
STDMETHODIMP CWindow::RefreshArea(short Left, short Top, short Width, short Height) {
  return InvalidateArea(Left, Top, Width, Height);
}

}  // namespace kz
