#include "shell/shell/window_class.h"

#include <cstdio>

namespace kz {

HRESULT WindowClass::start(HINSTANCE instance, WNDPROC procedure) {
  instance_ = instance;
  char block_name[32];
  std::snprintf(block_name, sizeof block_name, "%08X_KZ_WINDOWCLASS", static_cast<unsigned>(GetCurrentProcessId()));
  block_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, block_name));
  bool existed = block_ && GetLastError() == ERROR_ALREADY_EXISTS;
  if (block_) view_.reset(MapViewOfFile(block_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 4));
  if (existed && view_) {
    DWORD published = *static_cast<volatile DWORD*>(view_.get());
    if (published) name_ = reinterpret_cast<const char*>(static_cast<UINT_PTR>(published));
  }

  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = name_;
  if (RegisterClassA(&wc)) {
    registered_ = true;
    return S_OK;
  }
  // A second shell of the same process (another module instance) shares the class.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? S_OK : E_FAIL;
}

WindowClass::~WindowClass() {
  if (registered_) UnregisterClassA(name_, instance_);
}

}  // namespace kz
