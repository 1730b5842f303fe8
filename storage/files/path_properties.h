/*
 * Answers attribute and date queries for one path on two interfaces at once. The property methods
 * come as overload pairs told apart by their parameter type, BYTE or VARIANT_BOOL. The Boolean
 * setters convert and pass on to the BYTE setters, while the Boolean getters go through as_bool.
 * No attribute is cached, so each call reflects the file system at that moment.
 */
#pragma once
// The object shape shared by files and directories: the resolved path with its four
// attributes and modification date, answered on the internal interface with 8-bit
// flags and on the automation interface with automation Booleans.
#include <string>
#include <utility>

#include "module/automation.h"
#include "module/object.h"
#include "storage/files/path_attributes.h"

namespace kz {

template <class Internal, class Automation>
class PathProperties : public Internal,
                       public ObjectBase,
                       public Dispatch<Automation>,
                       public ErrorSupport<Automation>,
                       public ClassInformation<PathProperties<Internal, Automation>, Internal> {
 public:
  // The reference is valid only while the object lives.
  const std::wstring& path() const { return path_; }

  STDMETHODIMP get_Modified(DATE* result) override { return last_write_date(path_, result); }

  // Gives 0xFF when the attribute is set and 0 when it is clear.
  STDMETHODIMP get_Archive(BYTE* result) override { return attribute_flag(path_, FILE_ATTRIBUTE_ARCHIVE, result); }
  // A value other than 0 sets the attribute, not just 0xFF.
  STDMETHODIMP put_Archive(BYTE value) override { return set_attribute_flag(path_, FILE_ATTRIBUTE_ARCHIVE, value); }
  STDMETHODIMP get_ReadOnly(BYTE* result) override { return attribute_flag(path_, FILE_ATTRIBUTE_READONLY, result); }
  STDMETHODIMP put_ReadOnly(BYTE value) override { return set_attribute_flag(path_, FILE_ATTRIBUTE_READONLY, value); }
  STDMETHODIMP get_System(BYTE* result) override { return attribute_flag(path_, FILE_ATTRIBUTE_SYSTEM, result); }
  STDMETHODIMP put_System(BYTE value) override { return set_attribute_flag(path_, FILE_ATTRIBUTE_SYSTEM, value); }
  STDMETHODIMP get_Hidden(BYTE* result) override { return attribute_flag(path_, FILE_ATTRIBUTE_HIDDEN, result); }
  STDMETHODIMP put_Hidden(BYTE value) override { return set_attribute_flag(path_, FILE_ATTRIBUTE_HIDDEN, value); }

  STDMETHODIMP get_Archive(VARIANT_BOOL* result) override { return as_bool(result, FILE_ATTRIBUTE_ARCHIVE); }
  // The converted flag selects the BYTE overload; passing the value on unconverted would call this
  // same method again.
  STDMETHODIMP put_Archive(VARIANT_BOOL value) override { return put_Archive(to_flag(value)); }
  STDMETHODIMP get_ReadOnly(VARIANT_BOOL* result) override { return as_bool(result, FILE_ATTRIBUTE_READONLY); }
  STDMETHODIMP put_ReadOnly(VARIANT_BOOL value) override { return put_ReadOnly(to_flag(value)); }
  STDMETHODIMP get_System(VARIANT_BOOL* result) override { return as_bool(result, FILE_ATTRIBUTE_SYSTEM); }
  STDMETHODIMP put_System(VARIANT_BOOL value) override { return put_System(to_flag(value)); }
  STDMETHODIMP get_Hidden(VARIANT_BOOL* result) override { return as_bool(result, FILE_ATTRIBUTE_HIDDEN); }
  STDMETHODIMP put_Hidden(VARIANT_BOOL value) override { return put_Hidden(to_flag(value)); }

 protected:
  // Protected, so an object can only be made as part of a derived class.
  PathProperties(Module* module, std::wstring path) : ObjectBase(module), path_(std::move(path)) {}

 private:
  HRESULT as_bool(VARIANT_BOOL* result, DWORD attribute) {
    // Must be tested here, since attribute_flag sees only the address of the local flag.
    if (!result) return E_POINTER;
    BYTE flag = 0;
    // On failure the flag stays 0, so the caller's result is still set along with the error code.
    HRESULT hr = attribute_flag(path_, attribute, &flag);
    *result = to_bool(flag);
    return hr;
  }

  // Set once and never changed by this class, so the object keeps using this path after the file
  // is renamed.
  std::wstring path_;
};

}  // namespace kz
