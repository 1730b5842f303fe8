/*
 * Answers modules as a COM object and appends each report to a list in order of arrival.
 */
#include "host/error_reporter/recording_error_reporter.h"

namespace kzhost {

STDMETHODIMP RecordingErrorReporter::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IProcessErrorReporter)) {
    *result = static_cast<IProcessErrorReporter*>(this);
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP RecordingErrorReporter::Report(const WCHAR* source, HRESULT code, const WCHAR* description,
                                            DWORD reserved) {
  // The texts are copied, so the caller may free them afterwards; null becomes empty text, as a
  // wstring cannot be built from null.
  reports_.push_back(ErrorReport{source ? source : L"", code, description ? description : L"", reserved});
  return S_OK;
}

}  // namespace kzhost
