#include "shell/window/hosted_window.h"

namespace kz {

STDMETHODIMP CHostedWindow::put_Enabled(VARIANT_BOOL value) {
  if ((value != 0) == is_enabled()) return S_FALSE;
  return CWindow::put_Enabled(value);
}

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
STDMETHODIMP CHostedWindow::HandleKeyPress(LONG* keyCode, LONG state) { return offer_key(Key::Press, keyCode, state); }

}  // namespace kz
