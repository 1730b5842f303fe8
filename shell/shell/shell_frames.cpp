// CShell: frames and the system windows under them.
#include <algorithm>

#include "shell/shell/canvas_link.h"
#include "shell/shell/shell.h"

namespace kz {

namespace {
HWND to_hwnd(LONG window) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(window)); }
}  // namespace

STDMETHODIMP CShell::update_frame(IFrameInternal* frame, short left, short top, short width, short height) {
  if (!frame || !frame->hwnd() || !offscreen_dc_) return S_FALSE;
  // The area a WM_PAINT asked for goes through its own device context (the system
  // considers everything outside its update region valid); any other area, painted
  // while the WM_PAINT runs or not, through one of the window's.
  const SystemPaint& paint = system_paint_;
  if (paint.dc && paint.hwnd == frame->hwnd() && paint.area.left == left && paint.area.top == top &&
      paint.area.right - paint.area.left == width && paint.area.bottom - paint.area.top == height) {
    return BitBlt(paint.dc, left, top, width, height, offscreen_dc_, left, top, SRCCOPY) ? S_OK : E_FAIL;
  }
  WindowDc dc(frame->hwnd());
  if (!dc) return E_FAIL;
  return BitBlt(dc.get(), left, top, width, height, offscreen_dc_, left, top, SRCCOPY) ? S_OK : E_FAIL;
}

STDMETHODIMP CShell::UpdateFrame(IFrame* frame, short Left, short Top, short Width, short Height) {
  IFrameInternal* f = frame_of(frame);
  return f ? update_frame(f, Left, Top, Width, Height) : E_INVALIDARG;
}

// ---- Frames -----------------------------------------------------------------------------

// A frame of this shell (null for another object, or a frame already destroyed).
IFrameInternal* CShell::frame_of(IFrame* frame) const {
  Ref<IFrameInternal> f = query<IFrameInternal>(frame);
  return f && find_frame(f.get()) != frames_.end() ? f.get() : nullptr;
}

std::vector<Ref<IFrameInternal>>::const_iterator CShell::find_frame(IFrameInternal* frame) const {
  return std::find_if(frames_.begin(), frames_.end(), [&](const Ref<IFrameInternal>& f) { return f == frame; });
}

STDMETHODIMP CShell::CreateFrame(short Left, short Top, short Width, short Height, VARIANT_BOOL visible,
                                 BorderStyleConstants borderStyle, IFrame** frame) {
  if (!frame) return E_POINTER;
  *frame = nullptr;
  if (FAILED(started_)) return started_;
  DWORD style = (borderStyle == KZ_BORDERSTYLE_THIN || borderStyle == KZ_BORDERSTYLE_THICK) ? WS_SYSMENU : WS_POPUP;
  UniqueWindow made(CreateWindowExW(0, class_.name(), nullptr, style, Left, Top, Width, Height, nullptr, nullptr,
                                    module_instance(), nullptr));
  if (!made) return E_FAIL;
  HRESULT hr = adopt_window(made.get(), nullptr, frame);
  if (FAILED(hr)) return hr;
  HWND hwnd = made.release();  // the frame's from now on, destroyed with it
  if (visible) SetWindowVisible(static_cast<LONG>(reinterpret_cast<INT_PTR>(hwnd)), VARIANT_TRUE);
  return S_OK;
}

HRESULT CShell::adopt_window(HWND hwnd, WNDPROC previous, IFrame** result) {
  Ref<IFrameInternal> frame;
  RECT client{};
  GetClientRect(hwnd, &client);
  Ref<ICanvas> canvas;
  WindowDc dc(hwnd);
  // The frame's canvas draws straight onto its system window.
  make_attached_canvas(module(), static_cast<IShellInternal*>(this), dc.get(), 0, 0, static_cast<short>(client.right),
                       static_cast<short>(client.bottom), canvas.put());
  HRESULT hr = make_frame(module(), this, hwnd, std::move(dc), canvas.get(), frame.put());
  if (FAILED(hr)) return hr;
  auto* record = new (std::nothrow) WindowRecord{this, frame.get(), 0, previous};
  if (!record) return E_OUTOFMEMORY;
  frames_.push_back(frame);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  if (previous) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_procedure));
  return copy_out(frame->automation(), result);
}

STDMETHODIMP CShell::CreateFrameFromWindow(LONG window, IFrame** frame) {
  if (!frame) return E_POINTER;
  *frame = nullptr;
  HWND hwnd = to_hwnd(window);
  if (!IsWindow(hwnd)) return E_HANDLE;
  if (FAILED(started_)) return started_;
  // Two frames on one window would share its record and destroy it twice.
  for (const Ref<IFrameInternal>& f : frames_) {
    if (f->hwnd() == hwnd) return E_INVALIDARG;
  }
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  return adopt_window(hwnd, previous == window_procedure ? nullptr : previous, frame);
}

void CShell::forget_frame(IFrameInternal* frame) {
  if (current_ == frame) current_ = nullptr;
  if (last_pen_frame_ == frame) last_pen_frame_ = nullptr;
  if (focus_ && focus_->owning_frame() == frame) focus_.reset();
  if (caret_window_ && caret_window_->owning_frame() == frame) caret_window_.reset();
  if (capture_ && capture_->owning_frame() == frame) set_capture_window(nullptr);
}

STDMETHODIMP CShell::DestroyFrame(IFrame* frame) {
  IFrameInternal* found = frame_of(frame);
  if (!found) return E_INVALIDARG;
  auto it = find_frame(found);
  Ref<IFrameInternal> f = *it;  // keeps the frame until the end of the call
  frames_.erase(it);
  forget_frame(f.get());
  HWND hwnd = f->hwnd();
  f->detach();  // while its system window still exists
  if (hwnd) {
    WindowRecord* record = record_of(hwnd);
    bool was_active = record && record->active;
    if (was_active) --active_frames_;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (record && record->previous) {
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->previous));
      delete record;  // the adopted window lives on with its own procedure
    } else {
      delete record;
      ::DestroyWindow(hwnd);
    }
    if (was_active) start_activation_timer(hwnd);  // the application may have left the front
  }
  return S_OK;
}

STDMETHODIMP CShell::ShowFrame(IFrame* frame) {
  IFrameInternal* f = frame_of(frame);
  if (!f) return E_INVALIDARG;
  EnableWindow(f->hwnd(), TRUE);
  f->automation()->put_Enabled(VARIANT_TRUE);
  HRESULT hr = SetWindowVisible(static_cast<LONG>(reinterpret_cast<INT_PTR>(f->hwnd())), VARIANT_TRUE);
  SetForegroundWindow(f->hwnd());
  return hr;
}

STDMETHODIMP CShell::GetCurrentFrame(IFrame** frame) {
  if (!frame) return E_POINTER;
  copy_out(current_ ? current_->automation() : nullptr, frame);
  return current_ ? S_OK : S_FALSE;
}

STDMETHODIMP CShell::GetFrameCanvas(IFrame* frame, ICanvas** canvas) {
  if (!canvas) return E_POINTER;
  *canvas = nullptr;
  IFrameInternal* f = frame_of(frame);
  return f ? f->automation()->get_canvas(canvas) : E_INVALIDARG;
}

// ---- System windows ---------------------------------------------------------------------

STDMETHODIMP CShell::DestroyWindow(LONG window) {
  HWND hwnd = to_hwnd(window);
  if (!hwnd) return E_HANDLE;
  return ::DestroyWindow(hwnd) ? S_OK : E_FAIL;
}

STDMETHODIMP CShell::GetWindowClientBounds(LONG window, short* Left, short* Top, short* Width, short* Height) {
  if (!Left || !Top || !Width || !Height) return E_POINTER;
  HWND hwnd = to_hwnd(window);
  RECT r{};
  if (!hwnd || !GetClientRect(hwnd, &r)) return E_HANDLE;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  *Left = static_cast<short>(origin.x);
  *Top = static_cast<short>(origin.y);
  *Width = static_cast<short>(r.right);
  *Height = static_cast<short>(r.bottom);
  return S_OK;
}

STDMETHODIMP CShell::GetWindowBounds(LONG window, short* Left, short* Top, short* Width, short* Height) {
  if (!Left || !Top || !Width || !Height) return E_POINTER;
  RECT r{};
  HWND hwnd = to_hwnd(window);
  if (!hwnd || !GetWindowRect(hwnd, &r)) return E_HANDLE;
  *Left = static_cast<short>(r.left);
  *Top = static_cast<short>(r.top);
  *Width = static_cast<short>(r.right - r.left);
  *Height = static_cast<short>(r.bottom - r.top);
  return S_OK;
}

STDMETHODIMP CShell::SetWindowBounds(LONG window, short Left, short Top, short Width, short Height) {
  HWND hwnd = to_hwnd(window);
  if (!hwnd) return E_HANDLE;
  return MoveWindow(hwnd, Left, Top, Width, Height, TRUE) ? S_OK : E_FAIL;
}

STDMETHODIMP CShell::GetWindowVisible(LONG window, VARIANT_BOOL* visible) {
  if (!visible) return E_POINTER;
  HWND hwnd = to_hwnd(window);
  if (!hwnd) return E_HANDLE;
  *visible = IsWindowVisible(hwnd) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CShell::SetWindowVisible(LONG window, VARIANT_BOOL visible) {
  HWND hwnd = to_hwnd(window);
  if (!hwnd) return E_HANDLE;
  if (!visible) {
    ShowWindow(hwnd, SW_HIDE);
    return S_OK;
  }
  if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  BringWindowToTop(hwnd);
  // A WM_PAINT already waiting is handled now, so the window is painted on return.
  MSG msg;
  if (PeekMessageW(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) DispatchMessageW(&msg);
  return S_OK;
}
}  // namespace kz
