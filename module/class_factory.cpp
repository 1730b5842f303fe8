/*
 * Forwards creation to the module with the factory's fixed class identifier; locking does nothing.
 */
#include "module/class_factory.h"

#include "module/module.h"

namespace kz {

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** result) {
  return module_->CreateInstance(clsid_, outer, iid, result);
}

STDMETHODIMP ClassFactory::LockServer(BOOL) { return S_OK; }

}  // namespace kz
