#pragma once
// The reference host's strings: reference counted, 8-bit or 16-bit characters.
#include <windows.h>
#include <string>

#include "kzcore.h"
#include "module/com_object.h"

namespace kzhost {

class HostStringImpl : public HostString {
 public:
  static constexpr kz::InterfaceEntry<HostStringImpl> kInterfaces[] = {
      {IID_IUnknown, kz::as<HostStringImpl, HostString>},
      {IID_HostString, kz::as<HostStringImpl, HostString>},
  };
  // With one reference, or null when memory ran out.
  static HostString* narrow(const char* text, size_t length);
  static HostString* wide(const WCHAR* text, size_t length);

  STDMETHODIMP_(UINT) Length() override;
  STDMETHODIMP GetChars(const void** chars, BOOL* wide) override;
  STDMETHODIMP LockWide(const WCHAR** text) override;
  STDMETHODIMP UnlockWide() override;
  STDMETHODIMP Insert(UINT at, HostString* text) override;
  STDMETHODIMP Delete(UINT at, UINT count) override;
  STDMETHODIMP Append(HostString* text) override;
  STDMETHODIMP CopyChars(UINT at, UINT count, WCHAR* out) override;
  STDMETHODIMP Fill(WCHAR ch, UINT count) override;
  STDMETHODIMP Substring(UINT at, UINT count, HostString** result) override;
  STDMETHODIMP Clone(HostString** result) override;

 protected:
  HostStringImpl() = default;
  virtual ~HostStringImpl() = default;

 private:
  // Editing a narrow string with wide text widens it first, so nothing is lost.
  void widen();
  std::wstring as_wide() const;
  static std::wstring wide_text_of(HostString* text);

  bool is_wide_ = false;
  std::string narrow_;
  std::wstring wide_;
  std::wstring locked_;  // the 16-bit view of a narrow string while it is locked
  int locks_ = 0;
};

}  // namespace kzhost
