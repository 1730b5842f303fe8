#pragma once
// Table memory holds strings and date-times as references to host objects; the
// owner of those objects reads and replaces them through this seam.
#include "storage/streams/stream_status.h"
#include "storage/streams/typed_stream_types.h"

namespace kz::streams {

class TableObjectSlots {
 public:
  virtual ~TableObjectSlots() = default;
  // `slot` is the address of the reference inside the table memory.
  virtual Status load_text(const void* slot, StreamText& text) = 0;
  virtual Status store_text(void* slot, const StreamText& text) = 0;
  virtual Status load_date_time(const void* slot, StreamDateTime& value) = 0;
  virtual Status store_date_time(void* slot, const StreamDateTime& value) = 0;
};

}  // namespace kz::streams
