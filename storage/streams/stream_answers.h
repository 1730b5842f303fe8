#pragma once
// Property answers shared by the stream classes.
#include <windows.h>
#include <oleauto.h>

#include <climits>

#include "module/automation.h"

namespace kz {

// A 64-bit size or position for the automation interface, which counts in 32 bits.
template <class Count>
HRESULT long_answer(long* result, HRESULT hr, Count value) {
  if (FAILED(hr)) return hr;
  if (value > static_cast<Count>(LONG_MAX)) return E_FAIL;
  return value_out(result, value);
}

// Buffers arrive from scripts as 32-bit addresses.
inline void* address_of(long address) { return reinterpret_cast<void*>(static_cast<INT_PTR>(address)); }

}  // namespace kz
