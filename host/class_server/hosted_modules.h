#pragma once
// The modules that the class server has brought up in this process. They share one
// host run-time, as under the runner, and each module DLL is brought up once, so the
// single-per-module objects stay single however a client reaches them.
//
// The modules take no locks, so they belong to one thread: the one that made their
// living objects. While any object lives, requests from another thread are refused
// with RPC_E_WRONG_THREAD; once every object is gone (the modules said ModuleIdle) the
// next thread that asks takes them over.
#include <windows.h>
#include <string>
#include <vector>

#include "host/runtime/runtime.h"

namespace kzhost {

class HostedModules {
 public:
  static HostedModules& instance();

  // Brings up the module at path when it is not up yet and checks that it registered
  // clsid; CLASS_E_CLASSNOTAVAILABLE when it did not.
  HRESULT prepare(const std::wstring& path, REFCLSID clsid);
  // Creates clsid through the module's own CreateInstance.
  HRESULT create(const std::wstring& path, REFCLSID clsid, IUnknown* outer, REFIID iid, void** result);

  // IClassFactory::LockServer; E_UNEXPECTED for an unlock without a lock.
  HRESULT lock_server(bool lock);
  // S_OK when no object of any module lives and no lock is held: the modules are then
  // released and unloaded. S_FALSE otherwise. A class factory alone keeps nothing (COM's
  // own host apartment keeps the factories it marshals): it brings its module up again.
  HRESULT can_unload_now();

 private:
  HostedModules();
  ~HostedModules() = delete;  // lives for the process: DLL detach is no place to unload modules

  struct Hosted {
    HMODULE library;    // identifies the module DLL whatever path named it
    IKZModule* module;  // as the runtime sees it (no reference of ours)
    bool busy;          // objects live: set on each creation, cleared by ModuleIdle
  };

  static void on_idle(void* context, IKZModule* module);
  HRESULT claim(const std::wstring& path, REFCLSID clsid, IKZModule** module);
  HRESULT bring_up(const std::wstring& path, IKZModule** module);
  bool in_use() const;
  void tear_down();

  CRITICAL_SECTION lock_;
  Runtime* runtime_ = nullptr;
  // While modules are up they hold the runtime, whose code is in this DLL: it keeps
  // itself loaded until they are gone, whatever its clients free.
  HMODULE self_ = nullptr;
  std::vector<Hosted> hosted_;
  DWORD owner_thread_ = 0;
  int creating_ = 0;  // creations under way outside the lock
  long locks_ = 0;
};

}  // namespace kzhost
