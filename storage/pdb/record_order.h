#pragma once
// How records compare under a sort definition, and the sorting itself.
#include <cstdint>
#include <functional>
#include <vector>

#include "storage/pdb/field_value.h"
#include "storage/pdb/pdb_file.h"
#include "storage/pdb/schema.h"

namespace kz::pdb {

class RecordOrder {
 public:
  RecordOrder(const Schema& schema, const std::vector<uint16_t>& sort_fields)
      : schema_(schema), sort_fields_(sort_fields) {}

  // Deleted records sort after all others; then the sort fields in turn.
  int compare(const RecordEntry& first, const RecordEntry& second) const;
  // A record against a value of `field`'s type; a deleted record is greater.
  int compare_to_value(const RecordEntry& record, uint16_t field, const FieldValue& value) const;

 private:
  FieldValue field_value(const RecordEntry& record, uint16_t field) const;

  const Schema& schema_;
  const std::vector<uint16_t>& sort_fields_;
};

using RecordCompare = std::function<int(const RecordEntry&, const RecordEntry&)>;

// Quicksort with an explicit stack, middle pivot, and a selection pass for
// ranges of 8 entries or fewer.
void sort_records(std::vector<RecordEntry>& records, const RecordCompare& compare);
int compare_unique_ids(const RecordEntry& first, const RecordEntry& second);

}  // namespace kz::pdb
