#pragma once
// The grid's automation texts and measures: BSTR arguments and results as the table's texts,
// and sizes and positions as the automation's shorts.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "controls/grid/grid_model.h"

namespace kz::grid {

inline Text text_of(BSTR value) {
  return value ? Text(reinterpret_cast<const char16_t*>(value), SysStringLen(value)) : Text();
}

inline HRESULT bstr_of(const Text& text, BSTR* result) {
  *result = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  return *result ? S_OK : E_OUTOFMEMORY;
}

inline short clamp_short(int32_t v) { return static_cast<short>(std::clamp<int32_t>(v, -32768, 32767)); }

}  // namespace kz::grid
