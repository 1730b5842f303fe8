#pragma once
// A device style for the modules made while it lives: the stand-in execution context
// (kzcontext.dll, beside the test program) registered as a class object of this process
// and set to a deployed target of that style. A module asks for the style once, so the
// scope must be entered before the module is first asked (before the fixture's SetUp).
#include <windows.h>

namespace kztest {

class DeviceStyle {
 public:
  explicit DeviceStyle(long style);
  ~DeviceStyle();
  DeviceStyle(const DeviceStyle&) = delete;
  DeviceStyle& operator=(const DeviceStyle&) = delete;
  HRESULT status() const { return status_; }

 private:
  HMODULE dll_ = nullptr;
  DWORD cookie_ = 0;
  HRESULT status_ = E_FAIL;
};

}  // namespace kztest
