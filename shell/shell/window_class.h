#pragma once
// The desktop window class that every frame of a process shares: its
// name comes from the shared block "%08X_KZ_WINDOWCLASS" when another component of
// the process published one there, and is "KZWND" otherwise. It is a wide-character
// class, so typed characters reach the frames as UTF-16, also outside the code page.
#include <windows.h>
#include <string>

#include "module/unique.h"

namespace kz {

class WindowClass {
 public:
  WindowClass() = default;
  ~WindowClass();
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  // Opens the shared block and registers the class; E_FAIL when registration fails.
  HRESULT start(HINSTANCE instance, WNDPROC procedure);
  const WCHAR* name() const { return name_.c_str(); }

 private:
  UniqueHandle block_;
  UniqueView view_;
  std::wstring name_ = L"KZWND";
  HINSTANCE instance_ = nullptr;
  bool registered_ = false;
};

}  // namespace kz
