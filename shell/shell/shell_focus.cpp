// CShell: focus, pointer capture, the hook-window map and the caret.
#include "graphics/canvas/kept_drawing_tools.h"
#include "shell/shell/shell.h"

namespace kz {

// ---- Focus, capture, hook map ------------------------------------------------------------

STDMETHODIMP CShell::set_focus_window(IWindowInternal* window) {
  focus_.assign(window);
  return S_OK;
}

STDMETHODIMP CShell::set_capture_window(IWindowInternal* window) {
  capture_.assign(window);
  // Inside the development environments the Win32 capture is theirs.
  static const char* const kHosts[] = {"devenv.exe", "msvbvm60.DLL", "msvbvm50.DLL", "msvbvm40.DLL", "vb6.exe"};
  for (const char* host : kHosts) {
    if (GetModuleHandleA(host)) return S_OK;
  }
  IFrameInternal* frame = window ? window->owning_frame() : nullptr;
  if (frame && frame->hwnd())
    SetCapture(frame->hwnd());
  else if (!window)
    ReleaseCapture();
  return S_OK;
}

STDMETHODIMP CShell::get_FocusWindow(IWindow** value) {
  if (!value) return E_POINTER;
  return copy_out(focus_ ? focus_->automation() : nullptr, value);
}

STDMETHODIMP CShell::putref_FocusWindow(IWindow* value) {
  Ref<IWindowInternal> w = query<IWindowInternal>(value);
  if (value && !w) return E_NOINTERFACE;
  return set_focus_window(w.get());
}

STDMETHODIMP CShell::get_CaptureWindow(IWindow** value) {
  if (!value) return E_POINTER;
  return copy_out(capture_ ? capture_->automation() : nullptr, value);
}

STDMETHODIMP CShell::putref_CaptureWindow(IWindow* value) {
  Ref<IWindowInternal> w = query<IWindowInternal>(value);
  if (value && !w) return E_NOINTERFACE;
  return set_capture_window(w.get());
}

STDMETHODIMP CShell::MaptoHookWindow(IWindow* window, IUnknown** hookWindow) {
  if (!hookWindow) return E_POINTER;
  *hookWindow = nullptr;
  Ref<IWindowInternal> w = query<IWindowInternal>(window);
  for (auto& pair : hook_map_) {
    if (pair.second == w.get()) return copy_out(pair.first, hookWindow);
  }
  return S_FALSE;
}

STDMETHODIMP CShell::MaptoCWindow(IUnknown* hookWindow, IWindow** window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  for (auto& pair : hook_map_) {
    if (pair.first == hookWindow) return copy_out(pair.second->automation(), window);
  }
  return S_FALSE;
}

// A hook window that listens to window events becomes the real window's hook handler:
// it hears the window's events whenever no sink is connected.
STDMETHODIMP CShell::MapAddWindowPair(IUnknown* hookWindow, IWindow* realWindow) {
  Ref<IWindowInternal> w = query<IWindowInternal>(realWindow);
  if (!hookWindow || !w) return E_INVALIDARG;
  hook_map_.emplace_back(Ref<IUnknown>::share(hookWindow), w);
  Ref<IWindowEvents> handler;
  if (SUCCEEDED(hookWindow->QueryInterface(IID_IWindowEvents, handler.put_void()))) w->set_hook(handler.get());
  return S_OK;
}

STDMETHODIMP CShell::MapRemoveWindowPair(IUnknown* hookWindow) {
  for (auto it = hook_map_.begin(); it != hook_map_.end(); ++it) {
    if (it->first != hookWindow) continue;
    auto pair = std::move(*it);
    hook_map_.erase(it);
    pair.second->set_hook(nullptr);
    return S_OK;
  }
  return S_FALSE;
}

// ---- Caret ------------------------------------------------------------------------------

STDMETHODIMP CShell::get_CaretWindow(IWindow** value) {
  if (!value) return E_POINTER;
  return copy_out(caret_window_ ? caret_window_->automation() : nullptr, value);
}
STDMETHODIMP CShell::set_caret_window(IWindowInternal* window) {
  caret_window_.assign(window);
  return S_OK;
}
STDMETHODIMP CShell::get_CaretHeight(short* value) { return value ? (*value = caret_height_, S_OK) : E_POINTER; }
STDMETHODIMP CShell::put_CaretHeight(short value) {
  caret_height_ = value;
  return S_OK;
}
STDMETHODIMP CShell::get_CaretImage(IImage** value) {
  if (!value) return E_POINTER;
  return copy_out(caret_image_, value);
}
STDMETHODIMP CShell::putref_CaretImage(IImage* value) {
  caret_image_.assign(value);
  return S_OK;
}
STDMETHODIMP CShell::GetCaretPosition(short* x, short* y) {
  if (!x || !y) return E_POINTER;
  *x = caret_x_;
  *y = caret_y_;
  return S_OK;
}
STDMETHODIMP CShell::SetCaretPosition(short x, short y) {
  caret_x_ = x;
  caret_y_ = y;
  return S_OK;
}
STDMETHODIMP CShell::get_CaretColor(LONG* value) { return value ? (*value = caret_color_, S_OK) : E_POINTER; }
STDMETHODIMP CShell::put_CaretColor(LONG value) {
  caret_color_ = value;
  return S_OK;
}
// The caret shows at its position in the caret window's coordinates: the caret image
// when one is set, else a bar one pixel wide and CaretHeight tall in the caret colour.
STDMETHODIMP CShell::DrawCaret(ICanvas* canvas) {
  if (!canvas) return E_POINTER;
  if (!caret_window_ || caret_height_ <= 0) return S_FALSE;  // no caret is showing
  if (caret_image_) {
    short width = 0, height = 0;
    caret_image_->get_Width(&width);
    caret_image_->get_Height(&height);
    return canvas->DrawImage(caret_x_, caret_y_, width, height, caret_image_.get(), 0, 0, KZ_ROP_COPY);
  }
  LONG rgb = 0;
  HRESULT hr = TranslateColor(caret_color_, &rgb);
  if (FAILED(hr)) return hr;
  // The bar is the same whatever pen the painting code left set, and that code's own pen
  // and brush stay as they were.
  KeptDrawingTools tools(canvas);
  tools.fill_with(rgb);
  hr = canvas->DrawRectangle(caret_x_, caret_y_, 1, caret_height_);
  return hr;
}
}  // namespace kz
