#pragma once
// The reference host run-time: loads modules, keeps the registry of their
// classes, makes strings and memory blocks, and creates objects by name.
#include <windows.h>
#include <string>
#include <vector>

#include "kzcore.h"
#include "module/com_object.h"

namespace kzhost {

class Runtime : public HostRuntime {
 public:
  static constexpr kz::InterfaceEntry<Runtime> kInterfaces[] = {
      {IID_IUnknown, kz::as<Runtime, HostRuntime>},
      {IID_HostRuntime, kz::as<Runtime, HostRuntime>},
  };
  static Runtime* Create();  // with one reference

  // Loads a module DLL, creates it and lets it register its classes; loaded (when
  // given) receives the module as the host sees it, no reference added.
  HRESULT load_module(const WCHAR* path, IKZModule** loaded = nullptr);
  // A class by its registered name ("CShell") or ProgID ("KZCore.CShell").
  HRESULT create_by_name(const WCHAR* name, REFIID iid, void** result);
  HRESULT find_class(const WCHAR* name, CLSID* clsid) const;
  // Releases every module and unloads it.
  void unload_modules();

  struct RegisteredClass {
    IKZModule* module;
    CLSID clsid;
    DWORD version;
    std::wstring name;
  };
  const std::vector<RegisteredClass>& classes() const { return classes_; }
  const std::vector<RegisteredClass>& libraries() const { return libraries_; }
  int idle_calls() const { return idle_calls_; }
  // Told each time a module's own objects are all gone (only the host's reference is left).
  using IdleHandler = void (*)(void* context, IKZModule* module);
  void set_idle_handler(IdleHandler handler, void* context) {
    idle_handler_ = handler;
    idle_context_ = context;
  }

  STDMETHODIMP CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** result) override;
  STDMETHODIMP ModuleIdle(IKZModule* owner) override;
  STDMETHODIMP RegisterLibrary(IKZModule* owner, REFGUID libraryId, DWORD version, const WCHAR* name) override;
  STDMETHODIMP RegisterClass(IKZModule* owner, REFCLSID clsid, DWORD version, const WCHAR* name) override;
  STDMETHODIMP CreateStringA(const char* text, HostString** result) override;
  STDMETHODIMP CreateStringFromBSTR(BSTR text, HostString** result) override;
  STDMETHODIMP AllocBlock(void** block, DWORD bytes) override;
  STDMETHODIMP ReallocBlock(void** block, DWORD bytes) override;
  STDMETHODIMP FreeBlock(void** block) override;
  STDMETHODIMP CreateStringW(const WCHAR* text, UINT length, HostString** result) override;
  STDMETHODIMP_(DWORD) Milliseconds() override;
  STDMETHODIMP CopyBytes(void* to, const void* from, DWORD bytes) override;
  STDMETHODIMP RuntimeVersion(long* platform, WORD* major, WORD* minor, WORD* revision, WORD* build) override;

 protected:
  Runtime() = default;
  virtual ~Runtime();

 private:
  struct LoadedModule {
    HMODULE library;
    IKZModule* module;
  };
  std::vector<LoadedModule> modules_;
  std::vector<RegisteredClass> classes_;
  std::vector<RegisteredClass> libraries_;
  int idle_calls_ = 0;
  IdleHandler idle_handler_ = nullptr;
  void* idle_context_ = nullptr;
};

}  // namespace kzhost
