#include "controls/input_box/dialog_painter.h"

#include "graphics/canvas/kept_drawing_tools.h"

namespace kz {

STDMETHODIMP DialogPainter::Painting(IWindow* window, ICanvas* canvas) {
  if (!window || !canvas) return E_POINTER;
  if (window != background_) return draw_caret(window, canvas);
  short width = 0, height = 0;
  window->get_Width(&width);
  window->get_Height(&height);
  KeptDrawingTools tools(canvas);
  tools.fill_with(back_color_);
  return canvas->DrawRectangle(0, 0, width, height);
}

// Only while this window holds the caret: the shell draws it at its place in the caret
// window's coordinates, whichever canvas it is given.
HRESULT DialogPainter::draw_caret(IWindow* window, ICanvas* canvas) {
  Ref<IShell> shell;
  Ref<IWindow> holder;
  if (FAILED(shell_->QueryInterface(IID_IShell, shell.put_void())) || FAILED(shell->get_CaretWindow(holder.put())) ||
      holder != window) {
    return S_FALSE;
  }
  return shell_->DrawCaret(canvas);
}

}  // namespace kz
