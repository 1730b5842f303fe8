#pragma once
// What a frame asks of its menu: the menu class answers it (its own internal interface
// extends this one), and the frame has one made through the module's services.
#include <windows.h>

#include "kzcore.h"

namespace kz {

struct IFrameMenuInternal : public IUnknown {
  // Puts the menu on frame's desktop window (held until detach); the bar is made on first need.
  virtual HRESULT STDMETHODCALLTYPE attach(IFrame* frame) = 0;
  // Takes the bar off the window, destroys it with every item, and lets go of the frame.
  virtual HRESULT STDMETHODCALLTYPE detach() = 0;
  // A command of the window's menu bar (the item's handle).
  virtual HRESULT STDMETHODCALLTYPE FireMenu(long handle) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IFrameMenuInternal, 0x2A9D4F60, 0x3B1C, 0x4E87, 0xB5, 0x0E, 0x7C, 0x41, 0xA9, 0x26, 0xD3, 0x58)
