/*
 * Answers the mode from the shared settings at the time of the call, and makes a new target for
 * each GetTarget.
 */
#include "host/execution_context/execution_context.h"

namespace kzcontext {

HRESULT ExecutionContext::GetMode(long* mode) {
  if (!mode) return E_POINTER;
  *mode = settings().mode;
  return S_OK;
}

HRESULT ExecutionContext::GetTarget(IExecutionTarget** target) {
  return kz::make_queried<ExecutionTarget>(IID_IExecutionTarget, reinterpret_cast<void**>(target));
}

}  // namespace kzcontext
