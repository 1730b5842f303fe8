#pragma once
// The Win32 device behind a canvas, for the module's own classes only.
#include <windows.h>
#include <unknwn.h>

#include "graphics/canvas/device_facts.h"

namespace kz {

struct IWin32CanvasInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_DC(HDC* result) = 0;
  // Re-applies the clip region to the new device context.
  virtual HRESULT STDMETHODCALLTYPE put_DC(HDC value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xOffsetter(short* result) = 0;
  // Moves drawing by the change while the XOffset that scripts read stays the same.
  virtual HRESULT STDMETHODCALLTYPE put_xOffsetter(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_yOffsetter(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_yOffsetter(short value) = 0;
  // What was learnt about the device context since it was attached; the canvas forgets it
  // when the device context changes. Valid while the canvas lives.
  virtual HRESULT STDMETHODCALLTYPE get_DeviceFacts(DeviceFacts** result) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IWin32CanvasInternal, 0xF5C4AF51, 0x90A2, 0x44A1, 0x83, 0xBF, 0x6F, 0x03, 0xD2, 0x5F, 0x32, 0x4F)
