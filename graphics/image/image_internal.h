/*
 * Gives callers an abstract COM view of an image, covering its size, masking, device matching,
 * canvas and palette, with results passed back through pointers.
 */
#pragma once
// The image operations as the module's own classes call them (8-bit flags, canvases of any interface).
#include <windows.h>
#include <cstdint>

#include "kzcore.h"

namespace kz {

// The order of these methods is the vtable layout: moving or inserting one breaks callers compiled
// against the old order, while the interface id still promises it.
struct IImageInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Width(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Height(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Masked(uint8_t* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Masked(uint8_t value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TransparentColor(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TransparentColor(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE MakeCompatible(IUnknown* canvas) = 0;
  virtual HRESULT STDMETHODCALLTYPE Optimize(IUnknown* canvas) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCanvas(ICanvas** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Palette(IPalette** result) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IImageInternal, 0x0C1C7D4A, 0x4EE5, 0x41D0, 0xAC, 0xA1, 0xF4, 0x92, 0xE5, 0x31, 0x39, 0xB4)
