/*
 * Hands values back through typed pointers: some methods only fill them, others change what the
 * caller passed in. Two counts, of live objects and of outstanding blocks, let a script see
 * whether everything was released.
 */
#include "host/kzrun/host_by_ref.h"

#include <string>

#include "host/kzrun/allocation_counter.h"

namespace kzrun {

// Shared by all instances; the object that is asked counts itself, so a lone one reports 1.
long HostByRef::live_ = 0;

HRESULT HostByRef::GetPair(long* first, short* second) {
  if (!first || !second) return E_POINTER;
  *first = 70000;
  *second = -3;
  return S_OK;
}

HRESULT HostByRef::Bump(long* value, long by) {
  if (!value) return E_POINTER;
  *value += by;
  return S_OK;
}

HRESULT HostByRef::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocString(L"KZRun");
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT HostByRef::Exclaim(BSTR* text) {
  if (!text) return E_POINTER;
  std::wstring louder(*text ? *text : L"", SysStringLen(*text));
  louder += L'!';
  // The caller's string is freed only once its replacement exists, so a failed allocation leaves
  // it intact.
  BSTR result = SysAllocStringLen(louder.data(), static_cast<UINT>(louder.size()));
  if (!result) return E_OUTOFMEMORY;
  SysFreeString(*text);
  *text = result;
  return S_OK;
}

HRESULT HostByRef::GetChild(IHostByRef** child) {
  return kz::make_queried<HostByRef>(IID_IHostByRef, reinterpret_cast<void**>(child));
}

HRESULT HostByRef::Scale(long factor, double* value) {
  if (!value) return E_POINTER;
  *value *= factor;
  return S_OK;
}

HRESULT HostByRef::get_LiveObjects(long* count) {
  if (!count) return E_POINTER;
  *count = live_;
  return S_OK;
}

HRESULT HostByRef::get_OutstandingBlocks(long* count) {
  if (!count) return E_POINTER;
  // The count is filled in even when installing fails; hr tells the caller.
  HRESULT hr = AllocationCounter::install();
  *count = AllocationCounter::outstanding();
  return hr;
}

}  // namespace kzrun
