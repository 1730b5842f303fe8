#include "host/registration/class_registration.h"

#include "host/registration/registry_text.h"

namespace kzregister {

std::wstring ClassRegistration::guid_of(REFGUID guid) { return guid_text(guid); }

HRESULT ClassRegistration::write(const std::wstring& modulePath) const {
  const std::wstring server = clsid_key() + L"\\InprocServer32";
  LSTATUS status = set_class_text(clsid_key(), L"", name_);
  if (status == ERROR_SUCCESS) status = set_class_text(server, L"", modulePath);
  if (status == ERROR_SUCCESS) status = set_class_text(server, L"ThreadingModel", L"Apartment");
  if (status == ERROR_SUCCESS) status = set_class_text(clsid_key() + L"\\ProgID", L"", prog_id_);
  if (status == ERROR_SUCCESS) status = set_class_text(clsid_key() + L"\\TypeLib", L"", library_);
  if (status == ERROR_SUCCESS) status = set_class_text(prog_id_, L"", name_);
  if (status == ERROR_SUCCESS) status = set_class_text(prog_id_ + L"\\CLSID", L"", clsid_);
  return HRESULT_FROM_WIN32(status);
}

HRESULT ClassRegistration::remove() const {
  LSTATUS status = remove_class_key(clsid_key());
  LSTATUS progId = remove_class_key(prog_id_);
  return HRESULT_FROM_WIN32(status != ERROR_SUCCESS ? status : progId);
}

}  // namespace kzregister
