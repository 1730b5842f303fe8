/*
 * Serves as the host side for loaded module DLLs: it hands itself to each module as it is created,
 * and the module reports its classes and libraries back through RegisterClass and RegisterLibrary.
 * Those lists hold plain module pointers, kept alive by the one reference that load_module stores,
 * so they are valid only until unload_modules. Creation by name first finds a class identifier and
 * then goes through CreateInstance, which asks the registered modules before it turns to COM.
 * Strings and memory blocks are supplied independently of the modules loaded.
 */
#include "host/runtime/runtime.h"

#include "host/runtime/host_string.h"

namespace kzhost {

namespace {

using GetModuleInfoFn = void(__stdcall*)(GUID*, DWORD*, WCHAR*, DWORD*);
using CreateModuleFn = HRESULT(__stdcall*)(HostRuntime*, REFIID, void**);

// Gives null when the library has no such export, which load_module tests before calling.
template <class Fn>
Fn export_of(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

const WCHAR kProgIdPrefix[] = L"KZCore.";

}  // namespace

Runtime* Runtime::Create() { return kz::make_self<Runtime>().detach(); }

// Does nothing more if unload_modules has already run, since the lists are then empty.
Runtime::~Runtime() { unload_modules(); }

HRESULT Runtime::load_module(const WCHAR* path, IKZModule** loaded) {
  if (loaded) *loaded = nullptr;
  HMODULE library = LoadLibraryW(path);
  // The error is read at once, before another system call can replace it.
  if (!library) return HRESULT_FROM_WIN32(GetLastError());
  auto info = export_of<GetModuleInfoFn>(library, "_GetModuleInfo");
  auto create = export_of<CreateModuleFn>(library, "_CreateModule");
  IKZModule* module = nullptr;
  // Both exports must be present for the DLL to count as a module, though only _CreateModule is
  // called here.
  HRESULT hr = (info && create) ? create(this, IID_IKZModule, reinterpret_cast<void**>(&module)) : E_NOINTERFACE;
  if (SUCCEEDED(hr)) hr = module->RegisterClasses();
  if (FAILED(hr)) {
    // The module is still null when an export was missing. When there is one, it goes before the
    // library, because its Release runs code inside that DLL.
    if (module) module->Release();
    FreeLibrary(library);
    return hr;
  }
  // Takes over the reference that creation returned; the pointer given to the caller is borrowed
  // from here.
  modules_.push_back(LoadedModule{library, module});
  if (loaded) *loaded = module;
  return S_OK;
}

void Runtime::unload_modules() {
  // The registrations go first, as they point at modules about to be released. Modules then leave
  // in reverse order of loading, each released while its code is still mapped.
  classes_.clear();
  libraries_.clear();
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
    it->module->Release();
    FreeLibrary(it->library);
  }
  modules_.clear();
}

HRESULT Runtime::find_class(const WCHAR* name, CLSID* clsid) const {
  if (!name || !clsid) return E_POINTER;
  size_t prefix = wcslen(kProgIdPrefix);
  // The prefix is matched without regard to case and is optional: "kzcore.CShell" and "CShell"
  // both search for "CShell". With duplicate names, the one registered first wins.
  const WCHAR* bare = _wcsnicmp(name, kProgIdPrefix, prefix) == 0 ? name + prefix : name;
  for (const RegisteredClass& c : classes_) {
    if (_wcsicmp(c.name.c_str(), bare) == 0) {
      *clsid = c.clsid;
      return S_OK;
    }
  }
  // COM gets the full name as given, not the shortened one.
  return CLSIDFromProgID(name, clsid);  // a class of another component installed on the machine
}

HRESULT Runtime::create_by_name(const WCHAR* name, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  CLSID clsid;
  HRESULT hr = find_class(name, &clsid);
  return FAILED(hr) ? hr : CreateInstance(clsid, nullptr, iid, result);
}

STDMETHODIMP Runtime::CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // Registered classes are tried first, so a loaded module is preferred to a class with the same
  // identifier installed on the machine.
  for (const RegisteredClass& c : classes_) {
    if (IsEqualCLSID(c.clsid, clsid)) return c.module->CreateInstance(clsid, outer, iid, result);
  }
  // A library identifier is accepted too and passed on to the module that registered it.
  for (const RegisteredClass& l : libraries_) {
    if (IsEqualGUID(l.clsid, clsid)) return l.module->CreateInstance(clsid, outer, iid, result);
  }
  return CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, iid, result);
}

// The host keeps its own reference to each module until it unloads them.
STDMETHODIMP Runtime::ModuleIdle(IKZModule* owner) {
  // Counted before the handler runs, so a handler that reads idle_calls sees this call included.
  ++idle_calls_;
  if (idle_handler_) idle_handler_(idle_context_, owner);
  return 1;
}

STDMETHODIMP Runtime::RegisterLibrary(IKZModule* owner, REFGUID libraryId, DWORD version, const WCHAR* name) {
  // Takes no reference on owner, and a null name is stored as empty text.
  libraries_.push_back(RegisteredClass{owner, libraryId, version, name ? name : L""});
  return S_OK;
}

STDMETHODIMP Runtime::RegisterClass(IKZModule* owner, REFCLSID clsid, DWORD version, const WCHAR* name) {
  classes_.push_back(RegisteredClass{owner, clsid, version, name ? name : L""});
  return S_OK;
}

STDMETHODIMP Runtime::CreateStringA(const char* text, HostString** result) {
  if (!result) return E_POINTER;
  *result = HostStringImpl::narrow(text, text ? strlen(text) : 0);
  return *result ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Runtime::CreateStringFromBSTR(BSTR text, HostString** result) {
  if (!result) return E_POINTER;
  *result = HostStringImpl::wide(text, SysStringLen(text));
  return *result ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Runtime::CreateStringW(const WCHAR* text, UINT length, HostString** result) {
  if (!result) return E_POINTER;
  *result = HostStringImpl::wide(text, length);
  return *result ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Runtime::AllocBlock(void** block, DWORD bytes) {
  if (!block) return E_POINTER;
  *block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1);
  return *block ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Runtime::ReallocBlock(void** block, DWORD bytes) {
  if (!block) return E_POINTER;
  if (!*block) return AllocBlock(block, bytes);
  // The existing contents are kept and the added part is zeroed; the block may move, so earlier
  // copies of the pointer are no longer valid.
  void* grown = HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, *block, bytes ? bytes : 1);
  if (!grown) return E_OUTOFMEMORY;  // the old block stays valid
  *block = grown;
  return S_OK;
}

STDMETHODIMP Runtime::FreeBlock(void** block) {
  if (!block) return E_POINTER;
  // The caller's pointer is cleared afterwards, which makes a second call on the same variable
  // harmless.
  if (*block) HeapFree(GetProcessHeap(), 0, *block);
  *block = nullptr;
  return S_OK;
}

// Wraps to 0 after about 49.7 days, so measure spans by unsigned subtraction rather than by
// comparing two readings.
STDMETHODIMP_(DWORD) Runtime::Milliseconds() { return GetTickCount(); }

STDMETHODIMP Runtime::CopyBytes(void* to, const void* from, DWORD bytes) {
  // Null pointers are accepted when there is nothing to copy. The ranges may overlap, which
  // memmove allows and memcpy would not.
  if ((!to || !from) && bytes) return E_POINTER;
  if (bytes) memmove(to, from, bytes);
  return S_OK;
}

// The reference host is the plain run-time, at the version of the module it is built with.
STDMETHODIMP Runtime::RuntimeVersion(long* platform, WORD* major, WORD* minor, WORD* revision, WORD* build) {
  // Every output is required, and all are checked before the first is written, so a refused call
  // changes none.
  if (!platform || !major || !minor || !revision || !build) return E_POINTER;
  *platform = 0;
  *major = 15;
  *minor = 3;
  *revision = 0;
  *build = 1;
  return S_OK;
}

}  // namespace kzhost
