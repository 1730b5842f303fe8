// Any bytes, dumped with and without a schema of every field type: the dump either
// refuses them or prints them, and never reads outside them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tools/pdbdump/pdb_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kz::pdbdump::Options with_schema = [] {
    kz::pdbdump::Options options;
    std::string error;
    options.schema = kz::pdbdump::parse_schema_definition(
        "a byte b integer c long d float e string f boolean g date h double i currency j string", error);
    return options;
  }();
  std::ostringstream out;
  std::string error;
  kz::pdbdump::dump(data, size, {}, out, error);
  kz::pdbdump::dump(data, size, with_schema, out, error);
  return 0;
}
