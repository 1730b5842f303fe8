#pragma once
// The target that ExecutionContext hands out, and the settings both answer from.
#include "kzcore.h"
#include "module/com_object.h"

namespace kzcontext {

struct ContextSettings {
  long mode = 0;
  long style = 100;
};
ContextSettings& settings();

class ExecutionTarget : public IExecutionTarget {
 public:
  static constexpr kz::InterfaceEntry<ExecutionTarget> kInterfaces[] = {
      {IID_IUnknown, kz::as<ExecutionTarget, IExecutionTarget>},
      {IID_IExecutionTarget, kz::as<ExecutionTarget, IExecutionTarget>}};
  virtual ~ExecutionTarget() = default;
  STDMETHODIMP GetStyle(long* style) override;
};

}  // namespace kzcontext
