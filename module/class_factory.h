#pragma once
// The class object the host may ask for (only the hosted window has one).
#include <windows.h>
#include <unknwn.h>

#include "module/com_object.h"

namespace kz {

class Module;

class ClassFactory : public IClassFactory {
 public:
  static constexpr InterfaceEntry<ClassFactory> kInterfaces[] = {
      {IID_IUnknown, as<ClassFactory, IClassFactory>},
      {IID_IClassFactory, as<ClassFactory, IClassFactory>},
  };
  // The module keeps the factory; the factory does not keep the module.
  ClassFactory(Module* module, REFCLSID clsid) : module_(module), clsid_(clsid) {}
  virtual ~ClassFactory() = default;

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  Module* module_;
  CLSID clsid_;
};

}  // namespace kz
