#pragma once
// The class object that COM asks for one class: creation goes to the module that
// registration names for the class, brought up by HostedModules.
#include <windows.h>
#include <unknwn.h>
#include <string>

namespace kzhost {

class ClassFactory final : public IClassFactory {
 public:
  static HRESULT Create(REFCLSID clsid, const std::wstring& modulePath, REFIID iid, void** result);

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  ClassFactory(REFCLSID clsid, const std::wstring& modulePath);
  ~ClassFactory() = default;

  CLSID clsid_;
  std::wstring module_path_;
  volatile LONG refs_ = 1;
};

}  // namespace kzhost
