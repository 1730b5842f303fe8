/*
 * Hands out copies of the stored arguments by zero-based index, and their count.
 */
#include "host/kzrun/script_arguments.h"

namespace kzrun {

HRESULT ScriptArguments::Item(long index, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= arguments_.size()) return DISP_E_BADINDEX;
  const std::wstring& argument = arguments_[static_cast<size_t>(index)];
  *value = SysAllocStringLen(argument.data(), static_cast<UINT>(argument.size()));
  return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT ScriptArguments::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(arguments_.size());
  return S_OK;
}

}  // namespace kzrun
