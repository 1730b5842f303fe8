/*
 * Turns a file name into a full path, taking relative names from the folder of the project open in
 * the development environment, or from the process's current directory when no such folder is
 * found. The environment is reached through an object address published as hexadecimal text in an
 * environment variable, then queried late-bound through IDispatch. Failures along that path end as
 * an empty string, which selects the fallback. Nothing is cached, so each relative name repeats
 * the lookup.
 */
#include "storage/files/base_directory.h"

#include <windows.h>
#include <oleauto.h>

#include <cwchar>
#include <vector>

#include "storage/files/file_name.h"

namespace kz {

namespace {

constexpr DWORD kMaxVariableLength = 255;

// The variable is inherited by processes started from the environment, where the
// address means nothing: only an address of readable memory whose first word (the
// table of functions) is readable too is taken for an object.
bool is_readable(const void* address, size_t bytes) {
  MEMORY_BASIC_INFORMATION info = {};
  if (!address || VirtualQuery(address, &info, sizeof(info)) != sizeof(info)) return false;
  if (info.State != MEM_COMMIT || (info.Protect & (PAGE_NOACCESS | PAGE_GUARD))) return false;
  auto end = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
  // The whole range must lie in the one region VirtualQuery describes; a range running into the
  // next region is refused.
  return static_cast<const char*>(address) + bytes <= end;
}

IDispatch* published_environment() {
  WCHAR text[kMaxVariableLength + 1] = {};
  DWORD length = GetEnvironmentVariableW(kDevelopmentEnvironmentVariable, text, kMaxVariableLength + 1);
  // On success the length leaves out the terminator, so 255 characters still fit; a longer value
  // returns the size it needs, which is above the limit.
  if (length == 0 || length > kMaxVariableLength) return nullptr;
  WCHAR* end = nullptr;
  auto address = reinterpret_cast<void*>(static_cast<UINT_PTR>(wcstoul(text, &end, 16)));
  // The whole text must be a number: "1A2B" passes, "1A2Bx" does not.
  if (end == text || *end != L'\0') return nullptr;
  // Seven entries make up an IDispatch table: three from IUnknown and four of its own.
  if (!is_readable(address, sizeof(void*)) || !is_readable(*static_cast<void**>(address), 7 * sizeof(void*))) {
    return nullptr;
  }
  // Borrowed: no reference is added, so callers must not release it.
  return static_cast<IDispatch*>(address);
}

// Reads one property by name; the variant result is the caller's to clear.
HRESULT get_property(IDispatch* object, const WCHAR* name, VARIANT* result) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS none = {};
  VariantInit(result);
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result, nullptr, nullptr);
}

std::wstring active_project_file(IDispatch* environment) {
  VARIANT project;
  if (FAILED(get_property(environment, L"ActiveVBProject", &project))) return {};
  std::wstring file;
  if (project.vt == VT_DISPATCH && project.pdispVal) {
    VARIANT name;
    if (SUCCEEDED(get_property(project.pdispVal, L"FileName", &name)) && name.vt == VT_BSTR && name.bstrVal) {
      file.assign(name.bstrVal, SysStringLen(name.bstrVal));
    }
    VariantClear(&name);
  }
  VariantClear(&project);
  return file;
}

std::wstring project_directory() {
  IDispatch* environment = published_environment();
  if (!environment) return {};
  std::wstring file = active_project_file(environment);
  // "C:\work\app.vbp" gives "C:\work"; a name without a backslash, or an empty one, gives an empty
  // result.
  size_t cut = file.rfind(L'\\');
  return cut == std::wstring::npos ? std::wstring() : file.substr(0, cut);
}

std::wstring current_directory() {
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::vector<WCHAR> buffer(length + 1);
  DWORD written = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  // If the directory grew between the two calls, the second returns the size needed, not a length,
  // and the result is empty.
  return written && written < buffer.size() ? std::wstring(buffer.data(), written) : std::wstring();
}

}  // namespace

std::wstring base_directory() {
  std::wstring project = project_directory();
  return project.empty() ? current_directory() : project;
}

std::wstring resolved_path(const std::wstring& name) {
  return is_absolute_name(name) ? resolve_file_name(name, L"") : resolve_file_name(name, base_directory());
}

}  // namespace kz
