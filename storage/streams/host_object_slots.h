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
  streams::Status load_text(const void* slot, streams::StreamText& text) override;
  streams::Status store_text(void* slot, const streams::StreamText& text) override;
  streams::Status load_date_time(const void* slot, streams::StreamDateTime& value) override;
  streams::Status store_date_time(void* slot, const streams::StreamDateTime& value) override;

 private:
  HostRuntime* host_;
};

}  // namespace kz
