#pragma once
// Publishes a reporter to the modules of this process: its address in a 4-byte block
// of the page file named by the process id in lower-case hexadecimal. The block goes
// away with this object.
#include <windows.h>

#include <string>

#include "kzcore.h"

namespace kzhost {

class ErrorReporterPublication {
 public:
  explicit ErrorReporterPublication(IProcessErrorReporter* reporter);
  ~ErrorReporterPublication();
  ErrorReporterPublication(const ErrorReporterPublication&) = delete;
  ErrorReporterPublication& operator=(const ErrorReporterPublication&) = delete;

  bool published() const { return view_ != nullptr; }
  static std::wstring block_name();

 private:
  HANDLE block_ = nullptr;
  void* view_ = nullptr;
};

}  // namespace kzhost
