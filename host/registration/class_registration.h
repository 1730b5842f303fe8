#pragma once
// The usual keys of one in-process class: HKCR\CLSID\{clsid} with its name,
// InprocServer32 (the module's path, apartment threading), ProgID and TypeLib, and
// the ProgID key "Prefix.Name" that leads back to the class identifier.
#include <windows.h>
#include <string>

namespace kzregister {

class ClassRegistration {
 public:
  ClassRegistration(REFCLSID clsid, const std::wstring& name, const std::wstring& progIdPrefix, REFGUID library)
      : clsid_(guid_of(clsid)), name_(name), prog_id_(progIdPrefix + L"." + name), library_(guid_of(library)) {}

  HRESULT write(const std::wstring& modulePath) const;
  HRESULT remove() const;

 private:
  static std::wstring guid_of(REFGUID guid);
  std::wstring clsid_key() const { return L"CLSID\\" + clsid_; }

  std::wstring clsid_;
  std::wstring name_;
  std::wstring prog_id_;
  std::wstring library_;
};

}  // namespace kzregister
