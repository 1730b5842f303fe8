/*
 * Makes a new ExecutionContext for each request and refuses aggregation, nulling the result before
 * either outcome.
 */
#include "host/execution_context/context_factory.h"

namespace kzcontext {

HRESULT ContextFactory::CreateInstance(IUnknown* outer, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  return kz::make_queried<ExecutionContext>(iid, result);
}

}  // namespace kzcontext
