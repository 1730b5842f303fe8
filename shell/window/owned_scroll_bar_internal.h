#pragma once
// What a window asks of the scroll bars it owns: the scroll bar class answers it (its own
// internal interface extends this one), and the window reaches the class by its identifier.
#include <windows.h>

#include "kzcore.h"

namespace kz {

struct IOwnedScrollBarInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE putref_window(IWindow* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PreferredWidth(short* value) = 0;
  // owner is scrolled without a reference (it holds the bar and calls DetachOwner before it
  // goes); direction is ScrollDirectionConstants.
  virtual HRESULT STDMETHODCALLTYPE AttachOwner(IWindow* owner, long direction) = 0;
  virtual HRESULT STDMETHODCALLTYPE DetachOwner() = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IOwnedScrollBarInternal, 0x5C0E7A31, 0x8F2D, 0x4B6E, 0x9A, 0x47, 0x1D, 0xE3, 0x62, 0xB8, 0x0C, 0x95)
