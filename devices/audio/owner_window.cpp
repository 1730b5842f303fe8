#include "devices/audio/owner_window.h"

namespace kz {

// A window of a system class, subclassed: no class of the module to register and to
// unregister when the module is unloaded.
OwnerWindow::OwnerWindow(Handler handler, void* context) : handler_(handler), context_(context) {
  window_.reset(CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
  if (!window_) return;
  SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  original_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnerWindow::procedure)));
}

OwnerWindow::~OwnerWindow() {
  // The window's own procedure again, so that its destruction calls nothing of ours.
  if (!window_) return;
  SetWindowLongPtrW(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
  SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

bool OwnerWindow::post(UINT message, WPARAM wparam, LPARAM lparam) const {
  return window_ && PostMessageW(window_.get(), message, wparam, lparam);
}

void OwnerWindow::deliver_pending() {
  MSG message;
  while (window_ && PeekMessageW(&message, window_.get(), kFirstMessage, kFirstMessage + 0xFF, PM_REMOVE)) {
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK OwnerWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  if (message >= kFirstMessage && message <= kFirstMessage + 0xFF) {
    self->handler_(self->context_, message, wparam, lparam);
    return 0;
  }
  return CallWindowProcW(self->original_, window, message, wparam, lparam);
}

}  // namespace kz
