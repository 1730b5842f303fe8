#pragma once
// The next name of a listing as a host string: S_OK with it, or S_FALSE and no
// string at the end.
#include <string>

#include "kzcore.h"
#include "storage/files/file_text.h"

namespace kz {

template <class Listing>
HRESULT next_name(HostRuntime* host, Listing& listing, HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  std::wstring name;
  if (!listing.next(&name)) return S_FALSE;
  return host_string_of(host, name, result);
}

}  // namespace kz
