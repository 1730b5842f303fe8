#pragma once
// The input box as the module's own classes call it.
#include <windows.h>

#include "kzcore.h"

namespace kz {

struct IInputBoxInternal : public IUnknown {
  // result: the edited text on Ok, the module's empty string on Cancel or close.
  virtual HRESULT STDMETHODCALLTYPE ShowInputBox(HostString* prompt, HostString* title, HostString* defaultString,
                                                 long x, long y, HostString* helpFile, long context,
                                                 HostString** result) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IInputBoxInternal, 0x26F96F7B, 0x8975, 0x4B70, 0x95, 0xF6, 0x79, 0x7A, 0x39, 0x4B, 0x2D, 0x55)
