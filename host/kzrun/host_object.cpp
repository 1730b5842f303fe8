/*
 * Carries out the script's calls on Host by passing them to three helpers: the block list for
 * memory, the input queue for pointer and keys, and the picture functions for captures. Memory
 * methods turn an address and offset into a pointer through blocks_ on each call and fail with
 * E_INVALIDARG when it gives none. Input and picture methods get a reason as text along with a
 * failure and turn it into a described error with refuse.
 */
#include "host/kzrun/host_object.h"

#include <cstring>
#include <cwctype>
#include <string>

#include "host/kzrun/code_page_text.h"
#include "host/kzrun/frame_capture.h"
#include "host/kzrun/picture_comparison.h"

namespace kzrun {

namespace {

// A null BSTR is an empty string to scripts; SysStringLen gives 0 for it, and for others the
// stored length, so embedded nulls survive.
std::wstring text_of(BSTR text) { return std::wstring(text ? text : L"", SysStringLen(text)); }

// The reasons of the picture code start in lower case, to follow "kzrun: --capture: ".
std::wstring sentence(std::wstring reason) {
  if (!reason.empty()) reason[0] = static_cast<wchar_t>(towupper(reason[0]));
  return reason;
}

}  // namespace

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
  // length counts bytes, not characters: in a double-byte code page 4 bytes may decode to 2
  // characters.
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
  // The range is checked for the encoded size before anything is copied, so a text that does not
  // fit changes nothing. Five encoded bytes at offset 2 need bytes 2 to 6 of the block.
  BYTE* target = blocks_.bytes(address, offset, length);
  if (!target) return E_INVALIDARG;
  memcpy(target, encoded.data(), encoded.size());
  *bytes = length;
  return S_OK;
}

HRESULT HostObject::Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) {
  return finish_invoke(Dispatch::Invoke(member, iid, lcid, flags, params, result, exception, argError), exception);
}

HRESULT HostObject::answer(HRESULT hr, const std::wstring& why) {
  // A failure without a reason, such as a message that could not be posted, keeps its bare code.
  return FAILED(hr) && !why.empty() ? refuse(hr, why) : hr;
}

HRESULT HostObject::PointerDown(long x, long y) {
  std::wstring why;
  // why is filled by the inner call and read inside answer. That works in whatever order the
  // arguments are evaluated because answer takes it by reference; by value, it could be copied
  // while still empty.
  return answer(input_.pointer(PointerAction::down, x, y, &why), why);
}

HRESULT HostObject::PointerMove(long x, long y) {
  std::wstring why;
  return answer(input_.pointer(PointerAction::move, x, y, &why), why);
}

HRESULT HostObject::PointerUp(long x, long y) {
  std::wstring why;
  return answer(input_.pointer(PointerAction::up, x, y, &why), why);
}

HRESULT HostObject::KeyDown(long keyCode) {
  std::wstring why;
  return answer(input_.key(KeyAction::down, keyCode, &why), why);
}

HRESULT HostObject::KeyUp(long keyCode) {
  std::wstring why;
  return answer(input_.key(KeyAction::up, keyCode, &why), why);
}

HRESULT HostObject::PressKey(long keyCode) {
  std::wstring why;
  HRESULT hr = input_.key(KeyAction::down, keyCode, &why);
  // The release follows only a press that was accepted. Both are merely posted or queued here, so
  // the frame handles them after this call, when the thread next retrieves messages.
  if (SUCCEEDED(hr)) hr = input_.key(KeyAction::up, keyCode, &why);
  return answer(hr, why);
}

HRESULT HostObject::TypeText(BSTR text) {
  std::wstring why;
  return answer(input_.characters(text_of(text), &why), why);
}


HRESULT HostObject::Capture(BSTR path) {
  if (SysStringLen(path) == 0) return refuse(E_INVALIDARG, L"Capture needs the file name of the picture");
  // The script is still inside this call, so pending events are left alone.
  std::wstring why = capture_current_frame(catalog_, text_of(path), PendingEvents::left);
  return why.empty() ? S_OK : refuse(E_FAIL, sentence(why));
}

HRESULT HostObject::SamePicture(BSTR first, BSTR second, long tolerance, VARIANT* answer) {
  if (!answer) return E_POINTER;
  // Set to empty first, so that a refusal below leaves a valid VARIANT. The parameter hides the
  // answer method here, hence the direct calls of refuse.
  VariantInit(answer);
  if (tolerance < 0 || tolerance > 255) {
    return refuse(E_INVALIDARG, L"The tolerance is the largest difference of a colour channel: 0 to 255");
  }
  long differing = 0;
  std::wstring why = compare_picture_files(text_of(first), text_of(second), static_cast<int>(tolerance), &differing);
  if (!why.empty()) return refuse(E_FAIL, sentence(why));
  // Equal pictures give True, others the number of differing pixels as a Long. In VBScript a bare
  // If also accepts a count such as 12, so a script tells them apart by comparing with True, which
  // is -1.
  if (differing == 0) {
    answer->vt = VT_BOOL;
    answer->boolVal = VARIANT_TRUE;
  } else {
    answer->vt = VT_I4;
    answer->lVal = differing;
  }
  return S_OK;
}

}  // namespace kzrun
