#pragma once
// The class object that COM asks for one class: creation goes to the module that
// registration names for the class, brought up by HostedModules.
#include <windows.h>
#include <unknwn.h>
#include <string>

#include "module/com_object.h"

namespace kzhost {

class ClassFactory : public IClassFactory {
 public:
  static constexpr kz::InterfaceEntry<ClassFactory> kInterfaces[] = {
      {IID_IUnknown, kz::as<ClassFactory, IClassFactory>},
      {IID_IClassFactory, kz::as<ClassFactory, IClassFactory>},
  };
  ClassFactory(REFCLSID clsid, const std::wstring& modulePath) : clsid_(clsid), module_path_(modulePath) {}
  virtual ~ClassFactory() = default;

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  CLSID clsid_;
  std::wstring module_path_;
};

}  // namespace kzhost
