/*
 * Writes and removes the registry entries of one class from a single table. values builds that
 * table, write goes through it forwards and remove backwards, so an entry added there is covered
 * by both.
 */
#include "host/registration/class_registration.h"

#include "host/registration/registry_text.h"

namespace kzregister {

std::wstring ClassRegistration::guid_of(REFGUID guid) { return guid_text(guid); }

std::vector<ClassRegistration::Value> ClassRegistration::values(const std::wstring& serverPath,
                                                                const std::wstring& modulePath) const {
  const std::wstring server = clsid_key() + L"\\InprocServer32";
  return {
      {clsid_key(), L"", name_},
      {clsid_key(), L"Module", modulePath},
      {server, L"", serverPath},
      {server, L"ThreadingModel", L"Apartment"},
      {clsid_key() + L"\\ProgID", L"", prog_id_},
      {clsid_key() + L"\\TypeLib", L"", library_},
      {prog_id_, L"", name_},
      {prog_id_ + L"\\CLSID", L"", clsid_},
  };
}

// Stops at the first failure and leaves what is already written; register_all takes it back
// through remove.
HRESULT ClassRegistration::write(const std::wstring& serverPath, const std::wstring& modulePath) const {
  for (const Value& value : values(serverPath, modulePath)) {
    LSTATUS status = set_class_text(value.key, value.name, value.text);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  return S_OK;
}

HRESULT ClassRegistration::remove(const std::wstring& modulePath) const {
  std::wstring registered;
  // Windows paths ignore case, so the comparison does too. Without a readable Module value the
  // removal goes ahead.
  if (get_class_text(clsid_key(), L"Module", &registered) && _wcsicmp(registered.c_str(), modulePath.c_str()) != 0) {
    return S_OK;  // the class now belongs to another copy of the module
  }
  // Only key and name are used below, so the server path does not matter.
  std::vector<Value> written = values(L"", modulePath);
  LSTATUS first = ERROR_SUCCESS;
  // Backwards, the subkeys go before their parent, which cannot be empty while they exist.
  for (auto it = written.rbegin(); it != written.rend(); ++it) {
    LSTATUS status = remove_class_text(it->key, it->name);
    if (status == ERROR_SUCCESS) status = remove_empty_class_key(it->key);
    // Keeps the first error but goes on, so one entry that fails does not keep the others
    // registered.
    if (first == ERROR_SUCCESS) first = status;
  }
  return HRESULT_FROM_WIN32(first);
}

}  // namespace kzregister
