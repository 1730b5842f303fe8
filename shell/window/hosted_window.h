#pragma once
// CHostedWindow: a window of the tree that the host or a foreign container
// creates by class identifier (the class with the module's class object). Its sinks
// are application sinks of _IWindowEvents_dispatch, kept in cookie order.
#include "shell/window/window.h"

namespace kz {

class CHostedWindow : public CWindow {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr auto& kInterfaces = kWindowInterfaces<CHostedWindow>;
  explicit CHostedWindow(Module* module) : CWindow(module) {}

  // Enabled put with the value the window already has changes nothing (S_FALSE).
  STDMETHODIMP put_Enabled(VARIANT_BOOL value) override;

  // A frame offers each key to its hosted window first: the key counts as consumed
  // (S_OK) when a listener of KeyDown set the key code to 0; its KeyPress and
  // KeyUp are then consumed too.
  STDMETHODIMP HandleKeyDown(LONG* virtualKeyCode, LONG state) override;
  STDMETHODIMP HandleKeyUp(LONG* virtualKeyCode, LONG state) override;
  STDMETHODIMP HandleKeyPress(LONG* keyCode, LONG state) override;

 private:
  HRESULT offer_key(Key kind, LONG* code, LONG state);
  bool consuming_ = false;  // the last KeyDown was consumed
};

}  // namespace kz
