#pragma once
// The stand-in for the outside ExecutionContext component: its mode and its target's
// display style are what SetExecutionContext last set (mode 0, style 100 at first).
#include "host/execution_context/execution_target.h"

namespace kzcontext {

class ExecutionContext : public IExecutionContext {
 public:
  static constexpr kz::InterfaceEntry<ExecutionContext> kInterfaces[] = {
      {IID_IUnknown, kz::as<ExecutionContext, IExecutionContext>},
      {IID_IExecutionContext, kz::as<ExecutionContext, IExecutionContext>}};
  virtual ~ExecutionContext() = default;
  STDMETHODIMP GetMode(long* mode) override;
  STDMETHODIMP GetTarget(IExecutionTarget** target) override;
};

}  // namespace kzcontext
