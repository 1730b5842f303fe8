/*
 * Turns the bytes of one database into a readable report. dump first has read_layout decode the
 * header and entry list and check every offset; the printing functions then subtract offsets and
 * index the bytes without checking again, so they must not run on a layout that failed. App-info
 * is printed before sort-info and the entries because the schema found there is used to read both,
 * unless the options already supply one. parse_schema_definition builds such a schema from text.
 */
#include "tools/pdbdump/pdb_dump.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "storage/big_endian.h"
#include "storage/pdb/chunk.h"
#include "storage/pdb/definition_tokens.h"
#include "storage/pdb/field_codec.h"
#include "storage/pdb/pdb_constants.h"
#include "storage/pdb/pdb_file.h"
#include "storage/pdb/pdb_header.h"
#include "storage/pdb/sort_info.h"

namespace kz::pdbdump {
namespace {

using pdb::PdbHeader;

// Four bytes of offset, one of attributes and three of unique id.
constexpr size_t kRecordEntrySize = 8;
constexpr size_t kResourceEntrySize = 10;  // type, id, offset
constexpr uint16_t kResourceDatabase = 1;
constexpr size_t kCategoryCount = 16;
constexpr size_t kCategoryNameSize = 16;

// One item of the list, covering the bytes from offset up to but not including end. The file
// stores only the offset; read_layout works out end from the next entry. Depending on the kind of
// database, either the attributes and unique id or the type and id are filled in, and the others
// stay 0.
struct Entry {
  uint32_t offset = 0;
  uint32_t end = 0;
  uint8_t attributes = 0;  // record databases
  uint32_t unique_id = 0;
  uint32_t type = 0;  // resource databases
  uint16_t id = 0;
};

struct Layout {
  PdbHeader header;
  bool resources = false;
  std::vector<Entry> entries;
  // The two block ends stay 0 when the header gives no such block, so test the header's offset for
  // zero before using them.
  uint32_t app_info_end = 0;
  uint32_t sort_info_end = 0;
};

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Output is cut at 255 characters. Text of unbounded length, such as names and string fields, is
// therefore joined on by the callers and not passed through here.
std::string format(const char* pattern, ...) {
  char buffer[256];
  va_list arguments;
  va_start(arguments, pattern);
  vsnprintf(buffer, sizeof buffer, pattern, arguments);
  va_end(arguments);
  return buffer;
}

// Every offset checked against the file before anything is printed: the blocks and
// records each run to the next thing, and nothing may start outside the file.
bool read_layout(const uint8_t* bytes, size_t size, Layout& layout, std::string& error) {
  if (size < PdbHeader::kSize) {
    error = format("%zu bytes: a database header takes %zu", size, PdbHeader::kSize);
    return false;
  }
  layout.header = PdbHeader::decode(bytes);
  layout.resources = (layout.header.attributes & kResourceDatabase) != 0;
  size_t entry_size = layout.resources ? kResourceEntrySize : kRecordEntrySize;
  size_t count = layout.header.record_count;
  // Where the entry list stops and data may begin. Three records take 24 bytes after the header,
  // three resources 30. The sum is made in 64 bits so that it cannot wrap where size_t is
  // narrower.
  uint64_t list_end = PdbHeader::kSize + uint64_t{entry_size} * count;
  if (list_end > size) {
    error = format("the list of %zu %s runs past the end of the file (%zu bytes)", count,
                   layout.resources ? "resources" : "records", size);
    return false;
  }
  layout.entries.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* at = bytes + PdbHeader::kSize + entry_size * i;
    Entry& entry = layout.entries[i];
    if (layout.resources) {
      entry.type = load_u32(at);
      entry.id = load_u16(at + 4);
      entry.offset = load_u32(at + 6);
    } else {
      entry.offset = load_u32(at);
      entry.attributes = at[4];
      entry.unique_id = load_u24(at + 5);
    }
    // An offset equal to the file size is accepted: it is an empty entry at the very end.
    if (entry.offset < list_end || entry.offset > size) {
      error = format("entry %zu starts at 0x%08" PRIX32 ", outside the data (0x%08" PRIX64 " to 0x%08zX)", i,
                     entry.offset, list_end, size);
      return false;
    }
    // Equal offsets pass and make the earlier entry empty. Refusing a decrease is what keeps end -
    // offset from wrapping round in print_entries.
    if (i > 0 && entry.offset < layout.entries[i - 1].offset) {
      error = format("entry %zu starts at 0x%08" PRIX32 ", before entry %zu", i, entry.offset, i - 1);
      return false;
    }
  }
  // Offsets 100, 150 and 150 in a 200-byte file give sizes 50, 0 and 50.
  for (size_t i = 0; i < count; ++i)
    layout.entries[i].end = i + 1 < count ? layout.entries[i + 1].offset : static_cast<uint32_t>(size);
  // With no entries the blocks may run to the end of the file.
  uint32_t first_data = count ? layout.entries[0].offset : static_cast<uint32_t>(size);
  uint32_t app = layout.header.app_info_offset, sort = layout.header.sort_info_offset;
  auto check_block = [&](const char* name, uint32_t begin, uint32_t end) {
    if (begin >= list_end && begin <= end && end <= size) return true;
    error = format("the %s block at 0x%08" PRIX32 " does not lie between the list (ends 0x%08" PRIX64
                   ") and what follows it (0x%08" PRIX32 ")",
                   name, begin, list_end, end);
    return false;
  };
  if (app != 0) {
    // App-info runs up to sort-info if there is one, else to the first entry. With app-info at
    // 120, sort-info at 400 and the first record at 500, the blocks are 280 and 100 bytes. A
    // sort-info block placed before app-info fails the check, as begin would then exceed end.
    layout.app_info_end = sort != 0 ? sort : first_data;
    if (!check_block("application-info", app, layout.app_info_end)) return false;
  }
  if (sort != 0) {
    layout.sort_info_end = first_data;
    if (!check_block("sort-info", sort, layout.sort_info_end)) return false;
  }
  return true;
}

// Puts text in quotes so that any byte can be shown on one line. Quotes and backslashes gain a
// backslash, and bytes outside printable ASCII become \x and two hex digits, so a tab prints as
// \x09 and a multi-byte character as several escapes.
std::string quoted(const uint8_t* text, size_t size) {
  std::string out = "\"";
  for (size_t i = 0; i < size; ++i) {
    uint8_t c = text[i];
    if (c == '"' || c == '\\') out += '\\';
    if (c >= 0x20 && c < 0x7F)
      out += static_cast<char>(c);
    else
      out += format("\\x%02X", c);
  }
  return out + "\"";
}

// Goes by the string's size, so a NUL inside the text is shown as \x00 and does not end it.
std::string quoted(const std::string& text) {
  return quoted(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Lays the code out high byte first, as in the file, so 0x44415441 prints as "DATA".
std::string four_chars(uint32_t code) {
  uint8_t text[4];
  store_u32(text, code);
  return quoted(text, 4);
}

// Text up to its NUL inside `size` bytes.
std::string text_in(const uint8_t* at, size_t size) {
  // The size limit matters for a name that fills its whole field and has no NUL.
  size_t length = 0;
  while (length < size && at[length]) ++length;
  return quoted(at, length);
}

// Names the bits that are set, in table order, and clears each one as it goes, so whatever is left
// is a bit the table lacks and is printed in hex. With the header's table, 0x0109 gives "resource
// backup 0x100". Zero gives an empty string.
std::string flag_names(uint32_t value, const std::vector<std::pair<uint32_t, const char*>>& names) {
  std::string out;
  for (const auto& [bit, name] : names) {
    if (!(value & bit)) continue;
    out += out.empty() ? "" : " ";
    out += name;
    value &= ~bit;
  }
  if (value) out += (out.empty() ? "" : " ") + format("0x%X", value);
  return out;
}

// Zero is shown as no date, where palm_date would give 1904-01-01.
std::string date_line(uint32_t seconds) {
  return seconds ? format("%s (%" PRIu32 ")", palm_date(seconds).c_str(), seconds) : "none (0)";
}

void hex_dump(const uint8_t* bytes, size_t size, std::ostream& out) {
  for (size_t line = 0; line < size; line += 16) {
    std::string text = format("    %04zX ", line), ascii;
    for (size_t i = line; i < line + 16; ++i) {
      // Missing bytes on a short last line are filled with three spaces each, so the text column
      // stays aligned.
      text += i < size ? format(" %02X", bytes[i]) : "   ";
      if (i < size) ascii += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
    }
    out << text << "  |" << ascii << "|\n";
  }
}

void print_header(const Layout& layout, size_t size, std::ostream& out) {
  const PdbHeader& h = layout.header;
  out << "name: " << text_in(h.name.data(), h.name.size()) << "\n";
  out << format("attributes: 0x%04X", h.attributes) << (h.attributes ? " " : "")
      << flag_names(h.attributes, {{0x0001, "resource"},
                                   {0x0002, "read-only"},
                                   {0x0004, "app-info-dirty"},
                                   {0x0008, "backup"},
                                   {0x0010, "install-newer"},
                                   {0x0020, "reset-after-install"},
                                   {0x0040, "copy-prevention"},
                                   {0x0080, "stream"},
                                   {0x8000, "open"}})
      << "\n";
  out << "version: " << h.version << "\n";
  out << "created: " << date_line(h.creation_date) << "\n";
  out << "modified: " << date_line(h.modification_date) << "\n";
  out << "backed up: " << date_line(h.backup_date) << "\n";
  out << "modification number: " << h.modification_number << "\n";
  out << "type: " << four_chars(h.type) << "\n";
  out << "creator: " << four_chars(h.creator) << "\n";
  out << format("unique-id seed: 0x%08" PRIX32 "\n", h.unique_id_seed);
  out << (layout.resources ? "resources: " : "records: ") << layout.entries.size() << "\n";
  // begin is tested before the subtraction because end is only meaningful for a block that exists.
  auto block = [&](const char* name, uint32_t begin, uint32_t end) {
    out << name << ": ";
    if (begin)
      out << (end - begin) << format(" bytes at 0x%08" PRIX32 "\n", begin);
    else
      out << "none\n";
  };
  block("app-info", h.app_info_offset, layout.app_info_end);
  block("sort-info", h.sort_info_offset, layout.sort_info_end);
  out << "file size: " << size << "\n";
}

// The table name sits at the start of the schema's names area.
std::string table_name(const pdb::Chunk& app_info) {
  // Call this only for app-info that Schema::parse found valid, since the read at byte 14 has no
  // length check of its own. That offset counts from the end of the category block, which is why
  // it is compared with the room left after that block.
  const uint8_t* schema = app_info.data() + pdb::Schema::kCategoryBlockSize;
  size_t room = app_info.size() - pdb::Schema::kCategoryBlockSize;
  size_t names = load_u16(schema + 14);
  return names < room ? text_in(schema + names, room - names) : "\"\"";
}

void print_schema(const pdb::Schema& schema, std::ostream& out) {
  out << "  fields: " << schema.field_count() << ", minimum record size " << schema.min_record_size() << "\n";
  for (size_t i = 0; i < schema.field_count(); ++i) {
    const pdb::FieldDescriptor& field = schema.field(i);
    out << "  field " << i << " " << quoted(field.name) << ": " << pdb::field_type_name(field.type);
    if (field.type == pdb::KZ_PDB_STRING_FIELD)
      out << (field.length ? " of " + std::to_string(field.length) + " bytes" : " (variable)");
    out << "\n";
  }
}

// schema is both input and output. If the caller already has one it is kept, though the file's own
// is still printed; otherwise the file's own is stored there for print_sort_info and
// print_entries.
void print_app_info(const pdb::Chunk& app_info, std::optional<pdb::Schema>& schema, std::ostream& out) {
  out << "\napp-info (" << app_info.size() << " bytes)\n";
  if (app_info.size() >= pdb::Schema::kCategoryBlockSize) {
    const uint8_t* at = app_info.data();
    out << format("  renamed categories: 0x%04X\n", load_u16(at));
    // The one-byte ids follow the 16 names of 16 bytes, so they begin at byte 2 + 256 = 258. The
    // byte after the 16 ids, at 274, is the last category id.
    const uint8_t* ids = at + 2 + kCategoryCount * kCategoryNameSize;
    for (size_t i = 0; i < kCategoryCount; ++i) {
      const uint8_t* name = at + 2 + kCategoryNameSize * i;
      if (name[0])
        out << "  category " << i << ": " << text_in(name, kCategoryNameSize) << " id " << int{ids[i]} << "\n";
    }
    out << "  last category id: " << int{ids[kCategoryCount]} << "\n";
  } else {
    out << "  no category block (it takes " << pdb::Schema::kCategoryBlockSize << " bytes)\n";
  }
  pdb::Schema found;
  switch (pdb::Schema::parse(app_info, found)) {
    case pdb::Schema::Found::None: break;
    case pdb::Schema::Found::Corrupt: out << "  schema: damaged, records shown as hex only\n"; break;
    case pdb::Schema::Found::Valid:
      out << "  schema " << table_name(app_info) << "\n";
      print_schema(found, out);
      // The move empties found, so it has to come after print_schema.
      if (!schema) schema = std::move(found);
      break;
  }
}

void print_sort_info(const pdb::Chunk& block, const std::optional<pdb::Schema>& schema, std::ostream& out) {
  out << "\nsort-info (" << block.size() << " bytes)\n";
  if (!pdb::has_sort_tag(block)) {
    out << "  not a sort block\n";
    return;
  }
  // Without a schema the number of fields is unknown, so a very high count stands in for it.
  auto fields = pdb::parse_sort_info(block, schema ? schema->field_count() : 0xFFFF);
  if (!fields) {
    out << "  sort block: damaged or naming a field outside the schema\n";
    return;
  }
  out << "  sorted by field";
  for (uint16_t field : *fields) out << " " << field;
  out << "\n";
}

std::string field_text(uint16_t type, const pdb::FieldValue& value) {
  switch (type) {
    case pdb::KZ_PDB_STRING_FIELD: return quoted(value.text.value_or(""));
    // Nine significant digits are enough to recover a float exactly, and 17 a double.
    case pdb::KZ_PDB_FLOAT_FIELD: return format("%.9g", value.real);
    case pdb::KZ_PDB_DOUBLE_FIELD: return format("%.17g", value.real);
    case pdb::KZ_PDB_BOOLEAN_FIELD:
      // 0 and 255 are the plain values; any other is shown with its number, so 1 prints as "true
      // (1)".
      return value.integer == 0 ? "false" : value.integer == 255 ? "true" : format("true (%" PRId64 ")", value.integer);
    case pdb::KZ_PDB_DATE_FIELD: return date_line(static_cast<uint32_t>(value.integer));
    case pdb::KZ_PDB_CURRENCY_FIELD: {
      // Negating as unsigned also works for the lowest int64_t, whose positive value does not fit
      // the signed type. The last four digits are decimals: -12345 prints as -1.2345. The sign is
      // written separately because -5 has a whole part of 0, which would lose it; it prints as
      // -0.0005.
      uint64_t magnitude = value.integer < 0 ? 0 - static_cast<uint64_t>(value.integer) : value.integer;
      return format("%s%" PRIu64 ".%04" PRIu64, value.integer < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);
    }
    default: return format("%" PRId64, value.integer);
  }
}

// A field that cannot be read gets a note in place of its value, and the loop goes on with the
// next. The type is tested first, so decode_field is not called for an undefined one.
void print_fields(const pdb::Schema& schema, const uint8_t* data, size_t size, std::ostream& out) {
  for (size_t i = 0; i < schema.field_count(); ++i) {
    const pdb::FieldDescriptor& field = schema.field(i);
    out << "  field " << i << " " << quoted(field.name) << ": ";
    pdb::FieldValue value;
    size_t offset = schema.field_offset(data, size, i);
    if (!pdb::is_valid_field_type(field.type))
      out << "(not defined)\n";
    else if (!pdb::decode_field(field.type, field.length, data, size, offset, value))
      out << "(past the end of the record)\n";
    else
      out << field_text(field.type, value) << "\n";
  }
}

void print_entries(const uint8_t* bytes, const Layout& layout, const Options& options,
                   const std::optional<pdb::Schema>& schema, std::ostream& out) {
  for (size_t i = 0; i < layout.entries.size(); ++i) {
    const Entry& entry = layout.entries[i];
    size_t size = entry.end - entry.offset;
    if (layout.resources) {
      out << "\nresource " << i << ": type " << four_chars(entry.type) << " id " << entry.id << ", " << size
          << format(" bytes at 0x%08" PRIX32 "\n", entry.offset);
    } else {
      // The low four bits of the attributes are the category and the high four are flags: 0x52 is
      // category 2, "secret dirty".
      out << "\nrecord " << i << ": " << size << format(" bytes at 0x%08" PRIX32, entry.offset) << ", category "
          << (entry.attributes & 0x0F) << format(", unique id 0x%06" PRIX32, entry.unique_id);
      std::string flags =
          flag_names(entry.attributes & 0xF0, {{0x10, "secret"}, {0x20, "busy"}, {0x40, "dirty"}, {0x80, "deleted"}});
      out << (flags.empty() ? "" : ", " + flags) << "\n";
    }
    if (options.hex) hex_dump(bytes + entry.offset, size, out);
    if (schema && !layout.resources && size > 0) print_fields(*schema, bytes + entry.offset, size, out);
  }
}

}  // namespace

std::optional<pdb::Schema> parse_schema_definition(const std::string& text, std::string& error) {
  std::vector<std::string> tokens = pdb::split_definition_tokens(text);
  // Tokens are taken in pairs, so an odd count means a name without a type or a type without a
  // name.
  if (tokens.empty() || tokens.size() % 2) {
    error = "a schema is pairs of a field name and a type: \"name string, age integer\"";
    return std::nullopt;
  }
  std::vector<pdb::FieldDescriptor> fields;
  for (size_t i = 0; i < tokens.size(); i += 2) {
    uint16_t type = pdb::field_type_from_keyword(tokens[i + 1]);
    if (type == pdb::KZ_PDB_INVALID_FIELD) {
      error = "unknown field type \"" + tokens[i + 1] +
              "\" (byte, integer, long, float, single, string, boolean, "
              "date, double, currency)";
      return std::nullopt;
    }
    // Length 0 makes a string field variable in size, the way print_schema reports it.
    fields.push_back({type, 0, tokens[i]});
  }
  return pdb::Schema::with_fields("", std::move(fields));
}

bool dump(const uint8_t* bytes, size_t size, const Options& options, std::ostream& out, std::string& error) {
  Layout layout;
  if (!read_layout(bytes, size, layout, error)) return false;
  print_header(layout, size, out);
  // This verdict is only reported. A file the engine refuses is still printed in full, and dump
  // still returns true.
  if (!layout.resources) out << "engine: " << (pdb::PdbFile::parse(bytes, size) ? "reads it" : "refuses it") << "\n";
  // Works on a copy, so a schema found in one file does not carry over to the next one dumped with
  // the same options.
  std::optional<pdb::Schema> schema = options.schema;
  const PdbHeader& h = layout.header;
  if (h.app_info_offset) {
    pdb::Chunk app_info(bytes + h.app_info_offset, layout.app_info_end - h.app_info_offset);
    print_app_info(app_info, schema, out);
    if (options.hex) hex_dump(app_info.data(), app_info.size(), out);
  }
  if (h.sort_info_offset) {
    pdb::Chunk sort_info(bytes + h.sort_info_offset, layout.sort_info_end - h.sort_info_offset);
    print_sort_info(sort_info, schema, out);
    if (options.hex) hex_dump(sort_info.data(), sort_info.size(), out);
  }
  print_entries(bytes, layout, options, schema, out);
  return true;
}

// Splits the count into days and seconds of the day, then finds the date with integer arithmetic
// alone. 24107 is the number of days from 1904 to 1970, and 719468 from 1 March 0000 to 1970.
// Starting years in March puts the leap day last, so it does not shift the other months. No time
// zone is applied.
std::string palm_date(uint32_t seconds) {
  // Days from 1970 by the civil calendar, shifted to start on 1 March 0000.
  int64_t days = static_cast<int64_t>(seconds / 86400) - 24107 + 719468;
  uint32_t in_day = seconds % 86400;
  // An era is 400 years, or 146097 days, after which the calendar repeats. Plain division will do
  // because days is at least 695361, for 0 seconds.
  int64_t era = days / 146097;
  int64_t day_of_era = days - era * 146097;
  // Takes out the leap days before dividing by 365. For 0 seconds the era is 4 and the day of the
  // era 110973, so this is (110973 - 76 + 3 - 0) / 365 = 303, and the day of the year comes to
  // 306.
  int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Months count from March as 0, and 153 is the number of days in five months from March. Day 306
  // gives month index 10 and day 1.
  int64_t month_index = (5 * day_of_year + 2) / 153;
  int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
  int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  // January and February belong to the March-based year before, so they add one: 303 + 1600 + 1 =
  // 1904, making the date 1904-01-01.
  int64_t year = year_of_era + era * 400 + (month <= 2);
  return format("%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02u:%02u:%02u", year, month, day, in_day / 3600,
                in_day / 60 % 60, in_day % 60);
}

}  // namespace kz::pdbdump
