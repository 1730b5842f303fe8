#pragma once
// The desktop window class that every frame of a process shares: its
// name comes from the shared block "%08X_KZ_WINDOWCLASS" when another component of
// the process published one there, and is "KZWND" otherwise.
#include <windows.h>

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
  const char* name() const { return name_; }

 private:
  UniqueHandle block_;
  UniqueView view_;
  const char* name_ = "KZWND";
  HINSTANCE instance_ = nullptr;
  bool registered_ = false;
};

}  // namespace kz
