#pragma once
// The class object the host may ask for (only the hosted window has one).
#include <windows.h>
#include <unknwn.h>

namespace kz {

class Module;

class ClassFactory final : public IClassFactory {
 public:
  // The module keeps the factory; the factory does not keep the module.
  static HRESULT Create(Module* module, REFCLSID clsid, IUnknown** result);

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  ClassFactory(Module* module, REFCLSID clsid) : module_(module), clsid_(clsid) {}
  Module* module_;
  CLSID clsid_;
  ULONG refs_ = 0;
};

}  // namespace kz
