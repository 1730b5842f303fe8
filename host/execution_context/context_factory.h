/*
 * Supplies the interface table and the creation call, to which kzrun::ComObject adds
 * QueryInterface and the reference count.
 */
#pragma once
// The class object of ExecutionContext, handed out by DllGetClassObject.
#include "host/execution_context/execution_context.h"

namespace kzcontext {

class ContextFactory : public IClassFactory {
 public:
  static constexpr kz::InterfaceEntry<ContextFactory> kInterfaces[] = {
      {IID_IUnknown, kz::as<ContextFactory, IClassFactory>},
      {IID_IClassFactory, kz::as<ContextFactory, IClassFactory>}};
  virtual ~ContextFactory() = default;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override;
  // Needs no count, because this server's DllCanUnloadNow answers S_FALSE with or without a lock.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

}  // namespace kzcontext
