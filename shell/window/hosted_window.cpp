#include "shell/window/hosted_window.h"

namespace kz {

CHostedWindow::~CHostedWindow() {
  if (attached_) attached_->Release();
}

void CHostedWindow::attach(IWindow* target) {
  if (target) target->AddRef();
  if (attached_) attached_->Release();
  attached_ = target;
}

STDMETHODIMP CHostedWindow::put_Enabled(VARIANT_BOOL value) {
  if ((value != 0) == is_enabled()) return S_FALSE;
  HRESULT hr = CWindow::put_Enabled(value);
  if (SUCCEEDED(hr) && attached_) attached_->put_Enabled(value);
  return hr;
}

#define KZ_PASS_ON(Name)                                   \
  STDMETHODIMP CHostedWindow::put_##Name(short value) {     \
    HRESULT hr = CWindow::put_##Name(value);                \
    if (SUCCEEDED(hr) && attached_) attached_->put_##Name(value); \
    return hr;                                              \
  }
KZ_PASS_ON(Left)
KZ_PASS_ON(Top)
KZ_PASS_ON(Width)
KZ_PASS_ON(Height)
KZ_PASS_ON(Depth)
#undef KZ_PASS_ON

HRESULT CHostedWindow::offer_key(Key kind, LONG* code, LONG state) {
  if (!code) return E_POINTER;
  if (!takes_input() || !has_listeners()) return S_FALSE;
  fire_key(kind, code, state);
  // Only KeyDown hands the code to listeners by reference; the character and the release
  // of a key whose KeyDown was consumed are consumed with it.
  bool consumed = kind == Key::Down ? (*code == 0) : consuming_;
  if (kind == Key::Down) consuming_ = consumed;
  if (kind == Key::Up) consuming_ = false;
  return consumed ? S_OK : S_FALSE;
}

STDMETHODIMP CHostedWindow::HandleKeyDown(LONG* virtualKeyCode, LONG state) {
  return offer_key(Key::Down, virtualKeyCode, state);
}
STDMETHODIMP CHostedWindow::HandleKeyUp(LONG* virtualKeyCode, LONG state) {
  return offer_key(Key::Up, virtualKeyCode, state);
}
STDMETHODIMP CHostedWindow::HandleKeyPress(LONG* keyCode, LONG state) {
  return offer_key(Key::Press, keyCode, state);
}

}  // namespace kz
