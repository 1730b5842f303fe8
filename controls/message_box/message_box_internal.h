#pragma once
// The message box as the module's own classes call it.
#include <windows.h>

#include "kzcore.h"

namespace kz {

struct IMessageBoxInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ShowMessageBox(HostString* prompt, long type, long severity, long* retVal) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IMessageBoxInternal, 0x71E83771, 0x20E3, 0x4952, 0x80, 0x7A, 0xF6, 0xE1, 0xA0, 0x4C, 0x03, 0xA9)
