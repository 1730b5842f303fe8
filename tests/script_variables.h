#pragma once
// Variables as script engines pass them to Invoke: each a variant of its own, passed as a
// reference to that variant, in the order of the arguments' slots.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>

namespace kztest {

template <size_t N>
struct ScriptVariables {
  VARIANT values[N];
  VARIANT references[N];
  // Small integers first, first + 1, ... as the engine keeps them (VT_I2).
  explicit ScriptVariables(short first = 0) {
    for (size_t i = 0; i < N; ++i) {
      VariantInit(&values[i]);
      values[i].vt = VT_I2;
      values[i].iVal = static_cast<short>(first + i);
      references[i].vt = VT_BYREF | VT_VARIANT;
      references[i].pvarVal = &values[i];
    }
  }
  ScriptVariables(const ScriptVariables&) = delete;
  ScriptVariables& operator=(const ScriptVariables&) = delete;
  ~ScriptVariables() {
    for (VARIANT& value : values) VariantClear(&value);
  }
};

}  // namespace kztest
