#pragma once
// For the runner's own script objects: a failure that carries words reaches the script
// engine as an exception with that description, so the error line names what went wrong
// ("CTimerManager is not available in this build") rather than a bare code.
#include <oaidl.h>
#include <string>

namespace kzrun {

class DescribedFailure {
 protected:
  // source: the object the script sees, which the error line names.
  explicit DescribedFailure(const wchar_t* source) : source_(source) {}

  // Returns code, remembering why, for the Invoke that is under way.
  HRESULT refuse(HRESULT code, std::wstring description);
  // Called by Invoke with what the call through the type information returned.
  HRESULT finish_invoke(HRESULT hr, EXCEPINFO* exception);

 private:
  const wchar_t* source_;
  HRESULT code_ = S_OK;
  std::wstring description_;
};

}  // namespace kzrun
