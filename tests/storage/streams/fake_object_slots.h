#pragma once
// Host objects of table memory, kept by slot address so that tests and the fuzz
// target never follow a pointer stored in the table memory.
#include <map>

#include "storage/streams/table_object_slots.h"

namespace kz::streams {

class FakeObjectSlots : public TableObjectSlots {
 public:
  Status load_text(const void* slot, StreamText& text) override {
    text = texts[slot];
    return kOk;
  }
  Status store_text(void* slot, const StreamText& text) override {
    texts[slot] = text;
    return kOk;
  }
  Status load_date_time(const void* slot, StreamDateTime& value) override {
    value = dates[slot];
    return kOk;
  }
  Status store_date_time(void* slot, const StreamDateTime& value) override {
    dates[slot] = value;
    return kOk;
  }

  std::map<const void*, StreamText> texts;
  std::map<const void*, StreamDateTime> dates;
};

}  // namespace kz::streams
