#pragma once
// The clipboard as the module's text controls use it.
#include <windows.h>

#include "kzcore.h"

namespace kz {

struct IClipboardInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetText(long format, HostString** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetText(HostString* data, long format) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFormat(long format, BYTE* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IClipboardInternal, 0x6627EA06, 0x672E, 0x44E2, 0xAD, 0xB6, 0xC1, 0x78, 0x36, 0x72, 0x70, 0x77)
