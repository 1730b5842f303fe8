#pragma once
// A stand-in for the process's error reporter that keeps what it receives, so a test
// or a host can read it back.
#include <windows.h>

#include <string>
#include <vector>

#include "kzcore.h"
#include "module/com_object.h"

namespace kzhost {

struct ErrorReport {
  std::wstring source;
  HRESULT code;
  std::wstring description;
  DWORD reserved;
};

class ErrorRecorder : public IProcessErrorReporter {
 public:
  static constexpr kz::InterfaceEntry<ErrorRecorder> kInterfaces[] = {
      {IID_IUnknown, kz::as<ErrorRecorder, IProcessErrorReporter>},
      {IID_IProcessErrorReporter, kz::as<ErrorRecorder, IProcessErrorReporter>},
  };
  ErrorRecorder() = default;
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;
  virtual ~ErrorRecorder() = default;

  const std::vector<ErrorReport>& reports() const { return reports_; }
  void clear() { reports_.clear(); }

  STDMETHODIMP Report(const WCHAR* source, HRESULT code, const WCHAR* description, DWORD reserved) override;

 private:
  std::vector<ErrorReport> reports_;
};

// The owner keeps the reporter alive; references only guard the calls of modules.
using RecordingErrorReporter = kz::Object<ErrorRecorder, kz::Freed::ByScope>;

}  // namespace kzhost
