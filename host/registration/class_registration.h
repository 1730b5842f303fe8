#pragma once
// The keys of one class of a module: HKCR\CLSID\{clsid} with its name and the module's
// path (value "Module"), InprocServer32 (the class server, apartment threading), ProgID
// and TypeLib, and the ProgID key "Prefix.Name" that leads back to the class identifier.
#include <windows.h>
#include <string>
#include <vector>

namespace kzregister {

class ClassRegistration {
 public:
  ClassRegistration(REFCLSID clsid, const std::wstring& name, const std::wstring& progIdPrefix, REFGUID library)
      : clsid_(guid_of(clsid)), name_(name), prog_id_(progIdPrefix + L"." + name), library_(guid_of(library)) {}

  HRESULT write(const std::wstring& serverPath, const std::wstring& modulePath) const;
  // Removes the values that write sets and then each of its keys that is left empty;
  // a class that another copy of the module has registered since is left alone.
  HRESULT remove(const std::wstring& modulePath) const;

 private:
  struct Value {
    std::wstring key;
    const wchar_t* name;  // "" for the key's default value
    std::wstring text;
  };
  // What write sets, in order: a key's values before the keys below it.
  std::vector<Value> values(const std::wstring& serverPath, const std::wstring& modulePath) const;
  static std::wstring guid_of(REFGUID guid);
  std::wstring clsid_key() const { return L"CLSID\\" + clsid_; }

  std::wstring clsid_;
  std::wstring name_;
  std::wstring prog_id_;
  std::wstring library_;
};

}  // namespace kzregister
