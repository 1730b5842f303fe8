// ModuleRegisterMe(module, registerFlag): registers (-1) or unregisters (0) the
// classes and the type library that a module carries, as the module's own
// DllRegisterServer and DllUnregisterServer ask through the "pCOM" registry value.
// Each class is served by the run-time's class server (kzclassserver.dll beside this
// library), which brings the module up as the host run-time does; the class key names
// the module itself in its "Module" value.
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>

#include "host/registration/class_registration.h"

namespace kzregister {

namespace {

constexpr int kRegister = -1;
constexpr int kUnregister = 0;

std::wstring module_path(HINSTANCE module) {
  wchar_t path[MAX_PATH];
  DWORD chars = GetModuleFileNameW(module, path, MAX_PATH);
  return chars > 0 && chars < MAX_PATH ? std::wstring(path, chars) : std::wstring();
}

// The class server ships with the run-time, beside this library: every module that
// registers through the run-time is served by it.
const wchar_t kClassServer[] = L"kzclassserver.dll";

std::wstring class_server_path() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&class_server_path), &self)) {
    return std::wstring();
  }
  std::wstring path = module_path(self);
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + kClassServer;
}

bool same_path(const std::wstring& a, const wchar_t* b) { return b && _wcsicmp(a.c_str(), b) == 0; }

// "KZCoreLib" gives the ProgID prefix "KZCore".
std::wstring prog_id_prefix(ITypeLib* library) {
  BSTR name = nullptr;
  library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
  std::wstring prefix = name ? name : L"";
  SysFreeString(name);
  const std::wstring suffix = L"Lib";
  if (prefix.size() > suffix.size() && prefix.compare(prefix.size() - suffix.size(), suffix.size(), suffix) == 0) {
    prefix.resize(prefix.size() - suffix.size());
  }
  return prefix;
}

// The creatable classes of the library.
std::vector<ClassRegistration> classes_of(ITypeLib* library, REFGUID libraryId) {
  std::vector<ClassRegistration> classes;
  std::wstring prefix = prog_id_prefix(library);
  for (UINT i = 0, n = library->GetTypeInfoCount(); i < n; ++i) {
    TYPEKIND kind;
    ITypeInfo* info = nullptr;
    if (FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
    if (FAILED(library->GetTypeInfo(i, &info))) continue;
    TYPEATTR* attr = nullptr;
    BSTR name = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr)) && (attr->wTypeFlags & TYPEFLAG_FCANCREATE) &&
        SUCCEEDED(library->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr))) {
      classes.emplace_back(attr->guid, name, prefix, libraryId);
    }
    SysFreeString(name);
    if (attr) info->ReleaseTypeAttr(attr);
    info->Release();
  }
  return classes;
}

HRESULT unregister_all(ITypeLib* library, const TLIBATTR& attr, const std::wstring& path) {
  HRESULT hr = S_OK;
  for (const ClassRegistration& c : classes_of(library, attr.guid)) {
    HRESULT removed = c.remove(path);
    if (FAILED(removed)) hr = removed;
  }
  // The library's registration is left to another copy of the module that holds it now.
  BSTR registered = nullptr;
  if (SUCCEEDED(QueryPathOfRegTypeLib(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum, attr.lcid, &registered))) {
    bool ours = same_path(path, registered);
    SysFreeString(registered);
    if (ours) {
      HRESULT unregistered =
          UnRegisterTypeLib(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum, attr.lcid, attr.syskind);
      if (SUCCEEDED(hr)) hr = unregistered;
    }
  }
  return hr;
}

// A registration that fails half-way is taken back, so no class points at a server
// that cannot serve it.
HRESULT register_all(ITypeLib* library, const TLIBATTR& attr, const std::wstring& path) {
  std::wstring server = class_server_path();
  if (server.empty()) return E_UNEXPECTED;
  if (GetFileAttributesW(server.c_str()) == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  HRESULT hr = RegisterTypeLib(library, const_cast<LPOLESTR>(path.c_str()), nullptr);
  for (const ClassRegistration& c : classes_of(library, attr.guid)) {
    if (FAILED(hr)) break;
    hr = c.write(server, path);
  }
  if (FAILED(hr)) unregister_all(library, attr, path);
  return hr;
}

}  // namespace

}  // namespace kzregister

extern "C" HRESULT __stdcall ModuleRegisterMe(HINSTANCE module, int registerFlag) {
  using namespace kzregister;
  if (registerFlag != kRegister && registerFlag != kUnregister) return E_INVALIDARG;
  std::wstring path = module_path(module);
  if (path.empty()) return E_INVALIDARG;
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  TLIBATTR* attr = nullptr;
  hr = library->GetLibAttr(&attr);
  if (SUCCEEDED(hr)) {
    hr = registerFlag == kRegister ? register_all(library, *attr, path) : unregister_all(library, *attr, path);
    library->ReleaseTLibAttr(attr);
  }
  library->Release();
  return hr;
}
