#include "host/kzrun/host_object.h"

#include <cstring>
#include <string>

#include "host/kzrun/code_page_text.h"

namespace kzrun {

HRESULT HostObject::AllocBlock(long size, long* address) { return blocks_.allocate(size, address); }

HRESULT HostObject::FreeBlock(long address) { return blocks_.free(address); }

HRESULT HostObject::get_Byte(long address, long offset, BYTE* value) {
  if (!value) return E_POINTER;
  const BYTE* byte = blocks_.bytes(address, offset, 1);
  if (!byte) return E_INVALIDARG;
  *value = *byte;
  return S_OK;
}

HRESULT HostObject::put_Byte(long address, long offset, BYTE value) {
  BYTE* byte = blocks_.bytes(address, offset, 1);
  if (!byte) return E_INVALIDARG;
  *byte = value;
  return S_OK;
}

HRESULT HostObject::Text(long address, long offset, long length, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  const BYTE* bytes = blocks_.bytes(address, offset, length);
  if (!bytes) return E_INVALIDARG;
  std::wstring decoded;
  decode_text(CP_ACP, 0, reinterpret_cast<const char*>(bytes), static_cast<size_t>(length), &decoded);
  *text = SysAllocStringLen(decoded.data(), static_cast<UINT>(decoded.size()));
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT HostObject::SetText(long address, long offset, BSTR text, long* bytes) {
  if (!bytes) return E_POINTER;
  std::string encoded = encode_ansi(text, SysStringLen(text));
  long length = static_cast<long>(encoded.size());
  BYTE* target = blocks_.bytes(address, offset, length);
  if (!target) return E_INVALIDARG;
  memcpy(target, encoded.data(), encoded.size());
  *bytes = length;
  return S_OK;
}

}  // namespace kzrun
