#include "shell/shell/window_class.h"

#include <cstdio>

namespace kz {

namespace {

std::wstring wide_of(const char* text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 1) return L"KZWND";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

}  // namespace

HRESULT WindowClass::start(HINSTANCE instance, WNDPROC procedure) {
  instance_ = instance;
  char block_name[32];
  std::snprintf(block_name, sizeof block_name, "%08X_KZ_WINDOWCLASS", static_cast<unsigned>(GetCurrentProcessId()));
  block_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, block_name));
  bool existed = block_ && GetLastError() == ERROR_ALREADY_EXISTS;
  if (block_) view_.reset(MapViewOfFile(block_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 4));
  if (existed && view_) {
    DWORD published = *static_cast<volatile DWORD*>(view_.get());
    // The published name is the 8-bit text of the component that published it.
    if (published) name_ = wide_of(reinterpret_cast<const char*>(static_cast<UINT_PTR>(published)));
  }

  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name_.c_str();
  if (RegisterClassW(&wc)) {
    registered_ = true;
    return S_OK;
  }
  // A second shell of the same process (another module instance) shares the class.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? S_OK : E_FAIL;
}

WindowClass::~WindowClass() {
  if (registered_) UnregisterClassW(name_.c_str(), instance_);
}

}  // namespace kz
