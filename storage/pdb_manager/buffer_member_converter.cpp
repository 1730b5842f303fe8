/*
 * Stores database text and Palm seconds into the members of a caller's structure and loads them
 * back, in the desktop or the device layout. The engine calls the store methods while reading a
 * record and the load methods while writing one. A string member owns its string, so it must hold
 * null or a valid string before a store. Load failures and refused dates leave their code in
 * refusal_, which no method here resets.
 */
#include "storage/pdb_manager/buffer_member_converter.h"

#include <cstring>

#include "module/unique.h"
#include "storage/pdb_manager/palm_date.h"

namespace kz {

namespace {

template <typename T>
T load_member(const void* member) {
  T value;
  std::memcpy(&value, member, sizeof value);
  return value;
}

template <typename T>
void store_member(void* member, T value) {
  std::memcpy(member, &value, sizeof value);
}

}  // namespace

pdb::BufferLayout current_buffer_layout() {
  // GetModuleHandleW finds only modules already in the process and adds no reference to give back.
  return GetModuleHandleW(L"msvbvm60.dll") ? pdb::BufferLayout::Desktop : pdb::BufferLayout::Device;
}

// The member's previous string is released and replaced.
bool BufferMemberConverter::store_string(void* member, const std::string& text, pdb::BufferLayout layout) {
  std::wstring wide;
  if (!widen_text(text, encoding_, wide)) return false;
  auto length = static_cast<UINT>(wide.size());
  if (layout == pdb::BufferLayout::Desktop) {
    BSTR string = SysAllocStringLen(wide.data(), length);
    if (!string) return false;
    // The old string is taken over only now, so a failed allocation leaves the member as it was.
    UniqueBstr replaced(load_member<BSTR>(member));
    store_member(member, string);
    return true;
  }
  HostString* string = nullptr;
  if (FAILED(host_->CreateStringW(wide.c_str(), length, &string)) || !string) return false;
  if (HostString* old = load_member<HostString*>(member)) old->Release();
  store_member(member, string);
  return true;
}

bool BufferMemberConverter::load_string(const void* member, pdb::BufferLayout layout, std::string& text) {
  bool loaded = layout == pdb::BufferLayout::Desktop ? narrow_bstr(load_member<BSTR>(member), encoding_, text)
                                                     : load_host_string(load_member<HostString*>(member), text);
  if (!loaded) refusal_ = KZ_PDB_ERR_COULD_NOT_CONVERT_STRING;
  return loaded;
}

bool BufferMemberConverter::load_host_string(HostString* string, std::string& text) {
  text.clear();
  if (!string) return true;
  const void* chars = nullptr;
  BOOL wide = FALSE;
  if (FAILED(string->GetChars(&chars, &wide))) return false;
  UINT length = string->Length();
  if (wide) return narrow_text(static_cast<const WCHAR*>(chars), length, encoding_, text);
  text.assign(static_cast<const char*>(chars), length);  // 8-bit host text is already bytes
  return true;
}

// Palm second 0 is stored as 1462.0 on the desktop, and 86400 as 1463.0.
bool BufferMemberConverter::store_date(void* member, uint32_t palm_seconds, pdb::BufferLayout layout) {
  if (layout == pdb::BufferLayout::Desktop)
    store_member<DATE>(member, automation_date_of(palm_seconds));
  else
    store_member<uint32_t>(member, palm_seconds);
  return true;
}

// Like a field write: no date and dates before 1904 store 0; a date beyond the
// format stores 0 and is reported.
bool BufferMemberConverter::load_date(const void* member, pdb::BufferLayout layout, uint32_t& palm_seconds) {
  if (layout == pdb::BufferLayout::Device) {
    palm_seconds = load_member<uint32_t>(member);
    return true;
  }
  PalmDate date = palm_date_of(load_member<DATE>(member));
  // The load still succeeds with 0, so the remaining fields are written; the caller learns of the
  // date from refusal().
  if (date.kind == PalmDateKind::OutOfRange) refusal_ = KZ_PDB_ERR_DATE_OUT_OF_RANGE;
  palm_seconds = date.seconds;
  return true;
}

}  // namespace kz
