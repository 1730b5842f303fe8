#pragma once
// Prints what a database file holds: its header, its application-info and
// sort-info blocks and its records, as hex and, under a schema, as typed fields.
// Works on any database of the format, resource databases included.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "storage/pdb/schema.h"

namespace kz::pdbdump {

struct Options {
  bool hex = true;                    // hex dumps of the blocks and records
  std::optional<pdb::Schema> schema;  // read the records with this, not with the file's own
};

// A field definition in the engine's language ("name string, age integer");
// nothing, with `error` set, when it is not one.
std::optional<pdb::Schema> parse_schema_definition(const std::string& text, std::string& error);

// Prints the database in `bytes`. A file whose header, record list or blocks do
// not fit is refused before anything is printed: false, with `error` set.
bool dump(const uint8_t* bytes, size_t size, const Options& options, std::ostream& out, std::string& error);

// "2004-03-02 10:00:00" for seconds since 1 January 1904.
std::string palm_date(uint32_t seconds);

}  // namespace kz::pdbdump
