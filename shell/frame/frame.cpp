#include "shell/frame/frame.h"

#include "graphics/canvas/win32_canvas_internal.h"
#include "module/automation.h"
#include "module/module_services.h"
#include "shell/shell/shell_internal.h"
#include "shell/window/window_internal.h"

namespace kz {

CFrame::CFrame(Module* module) : ObjectBase(module), point_(this, IID_IFrameEvents2, DIID__IFrameEvents_dispatch) {
  publish({&point_});
}

CFrame::~CFrame() { detach(); }

HRESULT make_frame(Module* module, IShellInternal* shell, HWND window, WindowDc dc, ICanvas* canvas,
                   IFrameInternal** result) {
  *result = nullptr;
  Ref<CFrame> frame = make_self<CFrame>(module);
  if (!frame) return E_OUTOFMEMORY;
  frame->hwnd_ = window;
  frame->window_dc_ = std::move(dc);
  frame->shell_ = shell;
  frame->visible_ = IsWindowVisible(window) ? 0xFF : 0;
  frame->canvas_.assign(canvas);

  // The hosted window comes from the class object, as for any container.
  Ref<IClassFactory> factory;
  HRESULT hr = module->GetClassObject(CLSID_CHostedWindow, IID_IClassFactory, factory.put_void());
  if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, __uuidof(IWindowInternal), frame->hosted_.put_void());
  if (SUCCEEDED(hr)) hr = make_window(module, frame->root_.put());
  if (FAILED(hr)) return hr;
  RECT client{};
  GetClientRect(window, &client);
  frame->root_->init_bounds(0, 0, static_cast<short>(client.right), static_cast<short>(client.bottom));
  frame->root_->init_visible(true);
  frame->root_->set_up_in_frame(frame.get(), 0, 0);
  frame->hosted_->init_visible(true);
  // Applications hear the hosted window's events through the frame, found or enumerated.
  frame->publish({&frame->point_, frame->hosted_->events_point()});
  *result = frame.detach();
  return S_OK;
}

void CFrame::detach() {
  if (Ref<IWindowInternal> root = std::move(root_)) {
    root->destroy_children();
    root->set_up_in_frame(nullptr, 0, 0);
  }
  publish({&point_});
  hosted_.reset();
  if (canvas_) {
    // A canvas kept by the application must not draw through a device context that the
    // system hands to the next window made.
    Ref<IWin32CanvasInternal> win32;
    if (SUCCEEDED(canvas_->QueryInterface(__uuidof(IWin32CanvasInternal), win32.put_void()))) win32->put_DC(nullptr);
    canvas_.reset();
  }
  // The menu bar goes with the window; a menu the application keeps fails from now on.
  if (Ref<IFrameMenuInternal> menu = std::move(menu_)) menu->detach();
  window_dc_.reset();
  hwnd_ = nullptr;
  shell_ = nullptr;  // a frame the application still holds may outlive its shell
}

// ---- Calls from the window procedure ------------------------------------------------------

void CFrame::OnPaint(short left, short top, short width, short height) { Paint(left, top, width, height, nullptr); }

// Each call holds the windows it goes through: a handler may destroy the frame, which
// lets go of its tree.
void CFrame::OnPenDown(short x, short y) {
  if (Ref<IWindowInternal> root = root_) root->event_handler()->HandlePointerDown(x, y);
}
void CFrame::OnPenUp(short x, short y) {
  if (Ref<IWindowInternal> root = root_) root->event_handler()->HandlePointerUp(x, y);
}
void CFrame::OnPenMove(short x, short y) {
  if (Ref<IWindowInternal> root = root_) root->event_handler()->HandlePointerMove(x, y);
}

void CFrame::on_key(Key kind, LONG code, LONG state) {
  Ref<IWindowInternal> root = root_, hosted = hosted_;
  if (!root) return;
  if (hosted) {
    ISystemEventHandler* handler = hosted->event_handler();
    HRESULT hr = S_FALSE;
    switch (kind) {
      case Key::Down: hr = handler->HandleKeyDown(&code, state); break;
      case Key::Up: hr = handler->HandleKeyUp(&code, state); break;
      case Key::Press: hr = handler->HandleKeyPress(&code, state); break;
    }
    if (hr == S_OK || !root_) return;  // consumed by the hosted window, or the frame is gone
  }
  // The root's handler finds the focus window and delivers the key only when that window
  // belongs to this frame.
  ISystemEventHandler* handler = root->event_handler();
  switch (kind) {
    case Key::Down: handler->HandleKeyDown(&code, state); break;
    case Key::Up: handler->HandleKeyUp(&code, state); break;
    case Key::Press: handler->HandleKeyPress(&code, state); break;
  }
}

void CFrame::OnKeyDown(LONG virtualKeyCode, LONG state) { on_key(Key::Down, virtualKeyCode, state); }
void CFrame::OnKeyUp(LONG virtualKeyCode, LONG state) { on_key(Key::Up, virtualKeyCode, state); }
void CFrame::OnChar(LONG keyCode, LONG state) { on_key(Key::Press, keyCode, state); }

// The frame does not close itself: the application decides.
void CFrame::OnClose() { point_.sinks().fire<IFrameEvents>(KZ_EVENT(IFrameEvents, CloseRequest), automation()); }

void CFrame::OnCommand(WORD handle) {
  if (Ref<IFrameMenuInternal> menu = menu_) menu->FireMenu(handle);
}

void CFrame::SetFrameFocus(bool gotFocus) {
  VARIANT_BOOL got = gotFocus ? VARIANT_TRUE : VARIANT_FALSE;
  point_.sinks().fire<IFrameEvents2>(KZ_EVENT(IFrameEvents2, FrameFocusChanged), automation(), got);
  if (root_) root_->event_handler()->FireFocusChanged(got);
}

// ---- IFrame -----------------------------------------------------------------------------

STDMETHODIMP CFrame::get_Title(BSTR* value) {
  if (!value) return E_POINTER;
  *value = title_ ? SysAllocString(title_.get()) : nullptr;
  return (title_ && !*value) ? E_OUTOFMEMORY : S_OK;
}

STDMETHODIMP CFrame::put_Title(BSTR value) {
  if (!hwnd_) return E_FAIL;
  title_.reset(value ? SysAllocString(value) : nullptr);
  LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
  if (value) {
    SetWindowTextW(hwnd_, value);
  } else {
    // No title: no title bar either.
    SetWindowLongW(hwnd_, GWL_STYLE, style & ~WS_CAPTION);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  return S_OK;
}

STDMETHODIMP CFrame::get_Menu(IMenu2** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!menu_) {
    if (!hwnd_) return E_FAIL;
    Ref<IFrameMenuInternal> made;
    HRESULT hr = module_services().create_menu(module(), __uuidof(IFrameMenuInternal), made.put_void());
    if (SUCCEEDED(hr)) hr = made->attach(automation());
    if (FAILED(hr)) return hr;
    menu_ = std::move(made);
  }
  return menu_->QueryInterface(IID_IMenu2, reinterpret_cast<void**>(value));
}

STDMETHODIMP CFrame::get_Shell(IShell** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return shell_ ? shell_->QueryInterface(IID_IShell, reinterpret_cast<void**>(value)) : E_FAIL;
}

STDMETHODIMP CFrame::get_window(IWindow** value) {
  if (!value) return E_POINTER;
  return copy_out(root_ ? root_->automation() : nullptr, value);
}

STDMETHODIMP CFrame::get_canvas(ICanvas** value) {
  if (!value) return E_POINTER;
  copy_out(canvas_, value);
  return canvas_ ? S_OK : E_FAIL;  // the canvas could not be made with the frame
}

STDMETHODIMP CFrame::get_visible(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = (hwnd_ && IsWindowVisible(hwnd_)) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CFrame::put_visible(VARIANT_BOOL value) {
  if (!hwnd_ || !shell_) return E_FAIL;
  visible_ = to_flag(value);
  Ref<ISystemShell> system;
  HRESULT hr = shell_->QueryInterface(IID_ISystemShell, system.put_void());
  if (FAILED(hr)) return hr;
  return system->SetWindowVisible(static_cast<LONG>(reinterpret_cast<INT_PTR>(hwnd_)), value);
}

STDMETHODIMP CFrame::get_Enabled(VARIANT_BOOL* value) { return value ? (*value = to_bool(enabled_), S_OK) : E_POINTER; }

STDMETHODIMP CFrame::put_Enabled(VARIANT_BOOL value) {
  enabled_ = to_flag(value);
  if (hwnd_) EnableWindow(hwnd_, value ? TRUE : FALSE);
  return S_OK;
}

// Windows paint into the off-screen buffer; the area is then copied to the system window.
STDMETHODIMP CFrame::Paint(short Left, short Top, short Width, short Height, IWindow* window) {
  if (!root_ || !shell_) return S_OK;
  if (suppress_paint_) return S_OK;
  Ref<IFrame> keep = Ref<IFrame>::share(automation());
  ICanvas* canvas = shell_->offscreen_canvas();
  Ref<IWindowInternal> target;
  if (window) window->QueryInterface(__uuidof(IWindowInternal), target.put_void());
  if (!target || target->owning_frame() != this) target = root_;
  target->paint_tree(Left, Top, Width, Height, canvas);
  // A Painting listener may have destroyed the frame: there is no window to copy to then.
  if (!shell_) return S_OK;
  return shell_->update_frame(this, Left, Top, Width, Height);
}

STDMETHODIMP CFrame::GetBounds(short* Left, short* Top, short* Width, short* Height) {
  if (!Left || !Top || !Width || !Height) return E_POINTER;
  RECT r{};
  if (!hwnd_ || !GetWindowRect(hwnd_, &r)) return E_FAIL;
  *Left = static_cast<short>(r.left);
  *Top = static_cast<short>(r.top);
  *Width = static_cast<short>(r.right - r.left);
  *Height = static_cast<short>(r.bottom - r.top);
  return S_OK;
}

STDMETHODIMP CFrame::SetBounds(short Left, short Top, short Width, short Height) {
  if (!hwnd_) return E_FAIL;
  if (!MoveWindow(hwnd_, Left, Top, Width, Height, TRUE)) return E_FAIL;
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (root_) root_->automation()->SetBounds(0, 0, static_cast<short>(client.right), static_cast<short>(client.bottom));
  return S_OK;
}

STDMETHODIMP CFrame::GetClientBounds(short* Left, short* Top, short* Width, short* Height) {
  if (!Left || !Top || !Width || !Height) return E_POINTER;
  RECT r{};
  if (!hwnd_ || !GetClientRect(hwnd_, &r)) return E_FAIL;
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  *Left = static_cast<short>(origin.x);
  *Top = static_cast<short>(origin.y);
  *Width = static_cast<short>(r.right);
  *Height = static_cast<short>(r.bottom);
  return S_OK;
}

STDMETHODIMP CFrame::get_SystemWindow(LONG* value) {
  return value ? (*value = static_cast<LONG>(reinterpret_cast<INT_PTR>(hwnd_)), S_OK) : E_POINTER;
}

STDMETHODIMP CFrame::get_SuppressPaint(VARIANT_BOOL* value) {
  return value ? (*value = to_bool(suppress_paint_), S_OK) : E_POINTER;
}

STDMETHODIMP CFrame::put_SuppressPaint(VARIANT_BOOL value) {
  suppress_paint_ = to_flag(value);
  return S_OK;
}

}  // namespace kz
