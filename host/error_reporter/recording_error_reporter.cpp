/*
 * Appends each report to a list as its own copy, storing a null source or description as empty
 * text.
 */
#include "host/error_reporter/recording_error_reporter.h"

namespace kzhost {

STDMETHODIMP ErrorRecorder::Report(const WCHAR* source, HRESULT code, const WCHAR* description, DWORD reserved) {
  reports_.push_back(ErrorReport{source ? source : L"", code, description ? description : L"", reserved});
  return S_OK;
}

}  // namespace kzhost
