#pragma once
// Table memory of this module: a string is a HostString pointer, owned by the
// table memory; a date-time is an automation date stored in place.
#include <windows.h>

#include "kzcore.h"
#include "storage/streams/table_object_slots.h"

namespace kz {

class HostObjectSlots : public streams::TableObjectSlots {
 public:
  explicit HostObjectSlots(HostRuntime* host) : host_(host) {}
  streams::Status LoadText(const void* slot, streams::StreamText& text) override;
  streams::Status StoreText(void* slot, const streams::StreamText& text) override;
  streams::Status LoadDateTime(const void* slot, streams::StreamDateTime& value) override;
  streams::Status StoreDateTime(void* slot, const streams::StreamDateTime& value) override;

 private:
  HostRuntime* host_;
};

}  // namespace kz
