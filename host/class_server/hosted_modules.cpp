#include "host/class_server/hosted_modules.h"

#include <new>

namespace kzhost {

namespace {

class Guard {
 public:
  explicit Guard(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~Guard() { LeaveCriticalSection(&section_); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

}  // namespace

HostedModules& HostedModules::instance() {
  static HostedModules* modules = new HostedModules();
  return *modules;
}

HostedModules::HostedModules() { InitializeCriticalSection(&lock_); }

void HostedModules::on_idle(void* context, IKZModule* module) {
  auto* self = static_cast<HostedModules*>(context);
  Guard guard(self->lock_);
  for (Hosted& hosted : self->hosted_) {
    if (hosted.module == module) hosted.busy = false;
  }
}

bool HostedModules::in_use() const {
  if (creating_ > 0) return true;
  for (const Hosted& hosted : hosted_) {
    if (hosted.busy) return true;
  }
  return false;
}

HRESULT HostedModules::bring_up(const std::wstring& path, IKZModule** module) {
  *module = nullptr;
  // Our own handle tells whether this DLL is up already, under whatever path.
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return HRESULT_FROM_WIN32(GetLastError());
  for (const Hosted& hosted : hosted_) {
    if (hosted.library == library) {
      FreeLibrary(library);
      *module = hosted.module;
      return S_OK;
    }
  }
  if (!runtime_) {
    runtime_ = Runtime::Create();
    if (!runtime_) {
      FreeLibrary(library);
      return E_OUTOFMEMORY;
    }
    runtime_->set_idle_handler(&HostedModules::on_idle, this);
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&HostedModules::on_idle),
                       &self_);
  }
  HRESULT hr = runtime_->load_module(path.c_str(), module);
  if (FAILED(hr)) {
    FreeLibrary(library);
    return hr;
  }
  hosted_.push_back(Hosted{library, *module, false});
  return S_OK;
}

HRESULT HostedModules::claim(const std::wstring& path, REFCLSID clsid, IKZModule** module) {
  *module = nullptr;
  DWORD thread = GetCurrentThreadId();
  if (in_use() && thread != owner_thread_) return RPC_E_WRONG_THREAD;
  owner_thread_ = thread;
  HRESULT hr = bring_up(path, module);
  if (FAILED(hr)) return hr;
  // Only the classes the module registered are its own: the runtime would pass any
  // other identifier on to COM, which would come straight back here.
  for (const Runtime::RegisteredClass& c : runtime_->classes()) {
    if (c.module == *module && IsEqualCLSID(c.clsid, clsid)) return S_OK;
  }
  *module = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT HostedModules::prepare(const std::wstring& path, REFCLSID clsid) {
  Guard guard(lock_);
  IKZModule* module = nullptr;
  return claim(path, clsid, &module);
}

HRESULT HostedModules::create(const std::wstring& path, REFCLSID clsid, IUnknown* outer, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  IKZModule* module = nullptr;
  {
    Guard guard(lock_);
    HRESULT hr = claim(path, clsid, &module);
    if (FAILED(hr)) return hr;
    ++creating_;  // keeps the module up and this thread its owner meanwhile
  }
  // Outside the lock: the new object may call back into the host (ModuleIdle among others).
  HRESULT hr = module->CreateInstance(clsid, outer, iid, result);
  Guard guard(lock_);
  --creating_;
  if (SUCCEEDED(hr)) {
    for (Hosted& hosted : hosted_) {
      if (hosted.module == module) hosted.busy = true;
    }
  }
  return hr;
}

HRESULT HostedModules::lock_server(bool lock) {
  Guard guard(lock_);
  if (lock) {
    ++locks_;
    return S_OK;
  }
  if (locks_ == 0) return E_UNEXPECTED;
  --locks_;
  return S_OK;
}

void HostedModules::tear_down() {
  if (!runtime_) return;
  runtime_->unload_modules();
  runtime_->Release();
  runtime_ = nullptr;
  for (const Hosted& hosted : hosted_) FreeLibrary(hosted.library);
  hosted_.clear();
  owner_thread_ = 0;
  // Whoever called in holds the DLL too, so this is never its last reference.
  if (self_) FreeLibrary(self_);
  self_ = nullptr;
}

HRESULT HostedModules::can_unload_now() {
  Guard guard(lock_);
  if (in_use() || locks_ > 0) return S_FALSE;
  tear_down();
  return S_OK;
}

}  // namespace kzhost
