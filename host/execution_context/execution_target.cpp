/*
 * Holds the one settings object, built on first use, that contexts and targets read.
 */
#include "host/execution_context/execution_target.h"

namespace kzcontext {

ContextSettings& settings() {
  static ContextSettings current;
  return current;
}

HRESULT ExecutionTarget::GetStyle(long* style) {
  if (!style) return E_POINTER;
  *style = settings().style;
  return S_OK;
}

}  // namespace kzcontext
