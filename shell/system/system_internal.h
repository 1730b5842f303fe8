#pragma once
// The system object's operations as the shell calls them, when it saw the application
// minimized, brought to the front or sent to the background.
#include <windows.h>
#include <unknwn.h>

namespace kz {

struct ISystemInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE OnMinimized() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnActivated() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnDeactivated() = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::ISystemInternal, 0x1B73BBC1, 0x6A1A, 0x4FC0, 0x92, 0x99, 0x15, 0x66, 0x98, 0xE9, 0x64, 0x9E)
