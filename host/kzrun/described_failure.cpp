/*
 * Carries a failure's words from the method that refuses to the Invoke that reports it, through
 * one pending slot.
 */
#include "host/kzrun/described_failure.h"

namespace kzrun {

HRESULT DescribedFailure::refuse(HRESULT code, std::wstring description) {
  code_ = code;
  description_ = std::move(description);
  return code;
}

HRESULT DescribedFailure::finish_invoke(HRESULT hr, EXCEPINFO* exception) {
  HRESULT code = code_;
  std::wstring description;
  // Emptied even when hr is a success, so these words cannot surface in a later call.
  description.swap(description_);
  code_ = S_OK;
  if (SUCCEEDED(hr) || description.empty() || !exception) return hr;
  // Strings already filled in are freed first, as the reset below drops their pointers.
  SysFreeString(exception->bstrSource);
  SysFreeString(exception->bstrDescription);
  SysFreeString(exception->bstrHelpFile);
  *exception = EXCEPINFO{};
  exception->scode = code;
  exception->bstrSource = SysAllocString(source_);
  exception->bstrDescription = SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
  return DISP_E_EXCEPTION;
}

}  // namespace kzrun
