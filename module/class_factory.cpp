/*
 * Turns a request for an instance into a call on the module, with the class identifier fixed when
 * the factory was made; judging the outer object and the interface is left to the module.
 */
#include "module/class_factory.h"

#include <new>

#include "module/module.h"

namespace kz {

// The result pointer must not be null here. The new factory's count goes from 0 to 1, and that
// reference belongs to the caller.
HRESULT ClassFactory::Create(Module* module, REFCLSID clsid, IUnknown** result) {
  *result = nullptr;
  ClassFactory* factory = new (std::nothrow) ClassFactory(module, clsid);
  if (!factory) return E_OUTOFMEMORY;
  factory->AddRef();
  *result = factory;
  return S_OK;
}

STDMETHODIMP ClassFactory::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    *result = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) ClassFactory::Release() {
  ULONG refs = --refs_;
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** result) {
  return module_->CreateInstance(clsid_, outer, iid, result);
}

STDMETHODIMP ClassFactory::LockServer(BOOL) { return S_OK; }

}  // namespace kz
