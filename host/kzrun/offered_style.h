#pragma once
// kzrun --style: the runner gives the module a display style the way a run-time does, so
// that the module's own path reads it: the execution context stand-in (kzcontext.dll,
// beside the runner) is made known to COM in this process only, in a mode that is not
// deployed, and the style variable is set in this process's environment. Nothing is
// written to the registry, so runs beside it keep their own look.
#include <windows.h>
#include <string>

#include "module/unique.h"

namespace kzrun {

class OfferedStyle {
 public:
  OfferedStyle() = default;
  ~OfferedStyle();
  OfferedStyle(const OfferedStyle&) = delete;
  OfferedStyle& operator=(const OfferedStyle&) = delete;

  // Before the module is loaded, after COM is initialised. Empty, or why it cannot.
  std::wstring offer(long style, const std::wstring& context_server);

 private:
  kz::UniqueLibrary server_;
  DWORD cookie_ = 0;  // of the registered class object; 0: none
};

}  // namespace kzrun
