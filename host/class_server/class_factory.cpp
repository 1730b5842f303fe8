/*
 * Makes reference-counted COM class objects that carry a class id and module path into the shared
 * HostedModules instance, where creation and server locks are handled. Create is the way in, and
 * Release destroys the object at zero.
 */
#include "host/class_server/class_factory.h"

#include <new>

#include "host/class_server/hosted_modules.h"

namespace kzhost {

HRESULT ClassFactory::Create(REFCLSID clsid, const std::wstring& modulePath, REFIID iid, void** result) {
  ClassFactory* factory = new (std::nothrow) ClassFactory(clsid, modulePath);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, result);
  // Gives up the construction count of 1: after a successful query 2 drops to 1, held by the
  // caller; after a failed one 1 drops to 0 and the factory is deleted.
  factory->Release();
  return hr;
}

ClassFactory::ClassFactory(REFCLSID clsid, const std::wstring& modulePath) : clsid_(clsid), module_path_(modulePath) {}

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

STDMETHODIMP_(ULONG) ClassFactory::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

STDMETHODIMP_(ULONG) ClassFactory::Release() {
  LONG refs = InterlockedDecrement(&refs_);
  if (refs == 0) delete this;
  // Uses the local copy, as refs_ may already be freed.
  return static_cast<ULONG>(refs);
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** result) {
  return HostedModules::instance().create(module_path_, clsid_, outer, iid, result);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) { return HostedModules::instance().lock_server(lock != FALSE); }

}  // namespace kzhost
