#pragma once
// A stand-in for the process's error reporter that keeps what it receives, so a test
// or a host can read it back.
#include <windows.h>

#include <string>
#include <vector>

#include "kzcore.h"

namespace kzhost {

struct ErrorReport {
  std::wstring source;
  HRESULT code;
  std::wstring description;
  DWORD reserved;
};

class RecordingErrorReporter final : public IProcessErrorReporter {
 public:
  RecordingErrorReporter() = default;
  RecordingErrorReporter(const RecordingErrorReporter&) = delete;
  RecordingErrorReporter& operator=(const RecordingErrorReporter&) = delete;

  const std::vector<ErrorReport>& reports() const { return reports_; }
  void clear() { reports_.clear(); }

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  // The owner keeps the object alive; references only guard the calls of modules.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }
  STDMETHODIMP Report(const WCHAR* source, HRESULT code, const WCHAR* description, DWORD reserved) override;

 private:
  std::vector<ErrorReport> reports_;
  ULONG refs_ = 1;
};

}  // namespace kzhost
