#pragma once
// The scroll bar as the module's own classes call it: windows' own bars, the text edit
// and the grid.
#include <windows.h>
#include <cstdint>

#include "kzcore.h"
#include "shell/window/owned_scroll_bar_internal.h"

namespace kz {

// The window operations and the owner come first, from what a window asks of its own bars.
struct IScrollBarInternal : public IOwnedScrollBarInternal {
  virtual HRESULT STDMETHODCALLTYPE get_window(IWindow** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Position(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Position(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Min(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Min(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Max(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Max(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SmallChange(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SmallChange(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LargeChange(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_LargeChange(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Appearance(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Appearance(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Enabled(uint8_t* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Enabled(uint8_t value) = 0;
  // The one listener: sink must answer IScrollEvents (CONNECT_E_CANNOTCONNECT otherwise);
  // a second one is refused with CONNECT_E_ADVISELIMIT.
  virtual HRESULT STDMETHODCALLTYPE AdviseListener(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnadviseListener(DWORD cookie) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IScrollBarInternal, 0x87BED72C, 0x28A5, 0x4667, 0x9C, 0x88, 0xEA, 0x33, 0xDF, 0xBE, 0x1B, 0xB9)
