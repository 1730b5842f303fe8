/*
 * Moves strings and date-times between table memory and the typed format's own value types. Slots
 * are read and written with memcpy, so they need no particular alignment. Conversion comes before
 * the slot is changed.
 */
#include "storage/streams/host_object_slots.h"

#include <cstring>

#include "storage/streams/automation_date.h"
#include "storage/streams/host_text.h"

namespace kz {

streams::Status HostObjectSlots::load_text(const void* slot, streams::StreamText& text) {
  HostString* string = nullptr;
  std::memcpy(&string, slot, sizeof string);
  return text_of_host_string(string, text);
}

// The string read replaces the slot's string, which is released.
streams::Status HostObjectSlots::store_text(void* slot, const streams::StreamText& text) {
  HostString* string = nullptr;
  // Creating the new string first means a failure leaves the slot and its old string as they were.
  HRESULT hr = host_string_of_text(host_, text, &string);
  if (FAILED(hr)) return hr;
  HostString* old = nullptr;
  std::memcpy(&old, slot, sizeof old);
  // The slot takes over the new string's reference, and the old one is released after nothing in
  // the slot points to it.
  std::memcpy(slot, &string, sizeof string);
  if (old) old->Release();
  return S_OK;
}

streams::Status HostObjectSlots::load_date_time(const void* slot, streams::StreamDateTime& value) {
  DATE date = 0;
  std::memcpy(&date, slot, sizeof date);
  // A stored date outside the supported range comes back as an error here.
  return streams::date_time_from_automation_date(date, value);
}

streams::Status HostObjectSlots::store_date_time(void* slot, const streams::StreamDateTime& value) {
  const DATE date = streams::automation_date_from_date_time(value);
  std::memcpy(slot, &date, sizeof date);
  return S_OK;
}

}  // namespace kz
