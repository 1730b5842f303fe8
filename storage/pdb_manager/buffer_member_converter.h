#pragma once
// Strings and dates of record buffers. Desktop layout: automation strings and
// 8-byte automation dates. Device layout: host strings, and dates as the 4-byte
// Palm seconds themselves, since the host run-time offers no date objects.
#include <windows.h>
#include <cstdint>
#include <string>

#include "kzcore.h"
#include "storage/pdb/record_buffer.h"
#include "storage/pdb_manager/database_text.h"

namespace kz {

class BufferMemberConverter : public pdb::RecordBufferConverter {
 public:
  BufferMemberConverter(HostRuntime* host, TextEncoding encoding) : host_(host), encoding_(encoding) {}

  bool store_string(void* member, const std::string& text, pdb::BufferLayout layout) override;
  bool load_string(const void* member, pdb::BufferLayout layout, std::string& text) override;
  bool store_date(void* member, uint32_t palm_seconds, pdb::BufferLayout layout) override;
  bool load_date(const void* member, pdb::BufferLayout layout, uint32_t& palm_seconds) override;

  // The code to report instead of the engine's when a member could not be
  // taken as it is (0 when every member was).
  int32_t refusal() const { return refusal_; }

 private:
  bool load_host_string(HostString* string, std::string& text);

  HostRuntime* host_;
  TextEncoding encoding_;
  int32_t refusal_ = 0;
};

// The layout of the application's structures: the desktop one under the Visual
// Basic 6 run-time (its library is loaded in the process), else the device one.
pdb::BufferLayout current_buffer_layout();

}  // namespace kz
