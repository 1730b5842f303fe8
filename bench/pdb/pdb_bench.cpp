// Times the engine on a database of the format's maximum size against plain
// file calls moving the same bytes, plain loops doing the same sorting and
// comparing and, where node is present, palm-pdb. The save and the open are
// rows of interleaved rounds against their floor in the same run (ratio.h).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/pdb/plain_file.h"
#include "bench/ratio.h"
#include "storage/pdb/pdb_engine.h"

using namespace kz::pdb;

namespace {

// Filling to the limit fixes the id range: record i holds id i, from 0 to kRecords - 1.
constexpr uint32_t kRecords = kMaxRecords;
// The finds look up record i * 61, at most 999 * 61 = 60939, which must stay below kRecords or
// they abort. The printed labels spell out 1000, so they have to change along with this value.
constexpr int kFinds = 1000;

// Runs the work once and includes whatever it opens or allocates, so set-up that must not count
// belongs outside the lambda. The steady clock keeps adjustments of the system time out of the
// result.
double milliseconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Scatters the names so that record order is not name order: record 0 is "item 0", record 1 "item
// 7919". The finds rebuild a record's name from its index through this same function.
std::string item_name(uint32_t i) { return "item " + std::to_string((i * 7919u) % kRecords); }

void fill(TableCursor& cursor, uint32_t records = kRecords) {
  cursor.create_table("Bench", "id long, name string, when date, price double");
  for (uint32_t i = 0; i < records; ++i) {
    cursor.create_record_by_schema();
    cursor.write_field(0, -1, FieldValue::of_integer(ValueType::Long, i));
    cursor.write_field(1, -1, FieldValue::of_text(item_name(i)));
    cursor.write_field(2, -1, FieldValue::of_integer(ValueType::Date, 3600000000u + i));
    cursor.write_field(3, -1, FieldValue::of_real(ValueType::Double, i * 0.25));
    if (!cursor.update_record()) std::abort();
  }
}

// Folds ASCII letters only, 'A' (65) to 'a' (97). Going through uint8_t makes bytes from 0x80 up
// compare above ASCII even where char is signed.
uint8_t fold(char c) {
  auto byte = static_cast<uint8_t>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte;
}

// On a common prefix the shorter name comes first, "item 7" before "item 70". Names equal but for
// case give false both ways, as std::sort requires.
bool less_ignoring_case(const std::string& first, const std::string& second) {
  size_t common = std::min(first.size(), second.size());
  for (size_t i = 0; i < common; ++i)
    if (fold(first[i]) != fold(second[i])) return fold(first[i]) < fold(second[i]);
  return first.size() < second.size();
}

// The records' bytes laid out as an open leaves them (one after another in one
// block), scanned for the same values the finds look for, comparing the same bytes.
struct PlainScan {
  double long_ms;
  double text_ms;
};

PlainScan plain_scan(TableCursor& cursor) {
  std::vector<uint8_t> block;
  std::vector<const uint8_t*> records;
  std::vector<size_t> starts;
  for (uint32_t i = 0; i < kRecords; ++i) {
    cursor.goto_index(i);
    starts.push_back(block.size());
    std::vector<uint8_t> bytes = cursor.record_data()->bytes();
    block.insert(block.end(), bytes.begin(), bytes.end());
  }
  for (size_t start : starts) records.push_back(block.data() + start);
  PlainScan scan{};
  volatile size_t found = 0;
  scan.long_ms = milliseconds([&] {
    for (int i = 0; i < kFinds; ++i) {
      auto wanted = static_cast<uint32_t>(i * 61);
      uint8_t bytes[4] = {uint8_t(wanted >> 24), uint8_t(wanted >> 16), uint8_t(wanted >> 8), uint8_t(wanted)};
      for (size_t r = 0; r < records.size(); ++r)
        if (std::equal(bytes, bytes + 4, records[r])) {
          found = found + r;
          break;
        }
    }
  });
  scan.text_ms = milliseconds([&] {
    for (int i = 0; i < kFinds; ++i) {
      std::string wanted = item_name(i * 61u);
      for (size_t r = 0; r < records.size(); ++r) {
        const auto* text = reinterpret_cast<const char*>(records[r] + 4);  // after the long
        size_t k = 0;
        while (k < wanted.size() && text[k] && fold(text[k]) == fold(wanted[k])) ++k;
        if (k == wanted.size() && text[k] == 0) {
          found = found + r;
          break;
        }
      }
    }
  });
  return scan;
}

// Prints ms as a multiple of the baseline, 12 ms against 4 ms as 3.0x. A baseline of zero prints
// 0.0x instead of dividing by it.
void report(const char* step, double ms, double baseline_ms, const char* baseline) {
  std::printf("%-28s %9.2f ms   %7.1fx %s\n", step, ms, baseline_ms > 0 ? ms / baseline_ms : 0.0, baseline);
}

#ifdef KZ_PDB_INTEROP_TOOL
// palm-pdb parsing and serialising the same file, timed inside node.
void report_palm_pdb(const std::string& file, double open_ms, double save_ms) {
  std::string command = std::string("node '") + KZ_PDB_INTEROP_TOOL + "' '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  double parse_ms = 0, serialize_ms = 0;
  // The tool must print two numbers, parse time then serialise time. Its error output is
  // discarded, so a failed start shows up here as missing numbers.
  if (!pipe || std::fscanf(pipe, "%lf %lf", &parse_ms, &serialize_ms) != 2) {
    std::printf("palm-pdb: not measured (node or tests/storage/pdb/interop/node_modules missing)\n");
    if (pipe) pclose(pipe);
    return;
  }
  pclose(pipe);
  std::printf("palm-pdb parse %.2f ms, serialise %.2f ms\n", parse_ms, serialize_ms);
  std::printf("  open / palm-pdb parse:     %.2fx\n", open_ms / parse_ms);
  std::printf("  save / palm-pdb serialise: %.2fx\n", save_ms / serialize_ms);
}
#endif

// The save (write the image beside the database, flush it, put it in place,
// flush the folder) against writing the same bytes over a file of that size and
// flushing it; the open (read, check, index every record) against reading the
// file into a new buffer.
void report_save_and_open(const std::string& path, const std::string& plain) {
  std::vector<uint8_t> same_bytes(static_cast<size_t>(std::filesystem::file_size(path + ".pdb")), 'x');
  kzbench::plain_write_and_flush_ms(plain, same_bytes);
  kzbench::report_timed_ratio(
      "save 65,535 records", "save",
      [&] {
        auto cursor = open(path, 0, 0, KZ_PDB_OPEN_MODE_READ_WRITE);
        // The save alone: freeing the cursor's memory afterwards is closing, not saving.
        return milliseconds([&] {
          if (!cursor->save()) std::abort();
        });
      },
      "write+flush", [&] { return kzbench::plain_write_and_flush_ms(plain, same_bytes); });
  kzbench::report_timed_ratio(
      "open 65,535 records", "open",
      [&] {
        std::unique_ptr<TableCursor> cursor;
        return milliseconds([&] { cursor = open(path, 0, 0, KZ_PDB_OPEN_MODE_READ); });
      },
      "read", [&] { return kzbench::plain_read_ms(path + ".pdb"); });
}

// The sort by the string field of a database as an open gives it (its records
// slices of one block), at each size up to the format's limit, against std::sort
// of the same names taken out of the records beforehand.
void report_sorts(const std::filesystem::path& folder) {
  for (uint32_t size : {1024u, 4096u, 16384u, kRecords}) {
    std::string path = (folder / ("Sort" + std::to_string(size))).string();
    std::filesystem::remove(path + ".pdb");
    auto cursor = create(path, four_char_code("DATA"), four_char_code("KzBn"), KZ_PDB_OPEN_MODE_READ_WRITE);
    fill(*cursor, size);
    if (!close(std::move(cursor))) std::abort();
    cursor = open(path, 0, 0, KZ_PDB_OPEN_MODE_READ_WRITE);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < size; ++i) names.push_back(item_name(i));
    std::string row = "sort by a string, " + std::to_string(size) + " records";
    kzbench::report_timed_ratio(
        row.c_str(), "pdb",
        [&] {
          cursor->set_sort_field(-1);  // creation order again, and no sort in force
          return milliseconds([&] {
            if (!cursor->set_sort("name")) std::abort();
          });
        },
        "std::sort",
        [&] {
          std::vector<std::string> unsorted = names;
          return milliseconds([&] { std::sort(unsorted.begin(), unsorted.end(), less_ignoring_case); });
        });
  }
}

}  // namespace

int main() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "kz_pdb_bench";
  std::filesystem::create_directories(folder);
  std::string path = (folder / "Bench").string();
  std::filesystem::remove(path + ".pdb");

  std::unique_ptr<TableCursor> cursor;
  double create_ms = milliseconds([&] {
    cursor = create(path, four_char_code("DATA"), four_char_code("KzBn"), KZ_PDB_OPEN_MODE_READ_WRITE);
    fill(*cursor);
  });
  double save_ms = milliseconds([&] { close(std::move(cursor)); });
  uintmax_t size = std::filesystem::file_size(path + ".pdb");
  std::printf("%u records, %ju bytes\n", kRecords, size);
  report_save_and_open(path, (folder / "plain.bin").string());
  report_sorts(folder);
  double open_ms = milliseconds([&] { cursor = open(path, 0, 0, KZ_PDB_OPEN_MODE_READ_WRITE); });
  double text_linear_ms = milliseconds([&] {
    for (int i = 0; i < kFinds; ++i)
      if (!cursor->find_record_by_field(1, FieldValue::of_text(item_name(i * 61u)))) std::abort();
  });
  double linear_ms = milliseconds([&] {
    for (int i = 0; i < kFinds; ++i)
      if (!cursor->find_record_by_field(0, FieldValue::of_integer(ValueType::Long, i * 61))) std::abort();
  });
  // The plain scan walks the records in the same order as the finds above.
  PlainScan scan = plain_scan(*cursor);
  cursor->set_sort("name");
  double binary_ms = milliseconds([&] {
    for (int i = 0; i < kFinds; ++i)
      if (!cursor->find_record_by_field(1, FieldValue::of_text(item_name(i * 61u)))) std::abort();
  });
  double read_ms = kzbench::plain_read_ms(path + ".pdb");
  double resave_ms = milliseconds([&] { close(std::move(cursor)); });

  report("create (fill in memory)", create_ms, save_ms, "its first save");
  report("1000 binary finds", binary_ms, read_ms, "plain read");
  report("1000 linear finds (long)", linear_ms, scan.long_ms, "plain scan of the same bytes");
  report("1000 linear finds (string)", text_linear_ms, scan.text_ms, "plain scan of the same bytes");
  report("save again (sorted)", resave_ms, save_ms, "the first save");
#ifdef KZ_PDB_INTEROP_TOOL
  report_palm_pdb(path + ".pdb", open_ms, save_ms);
#endif
  std::filesystem::remove_all(folder);
  return 0;
}
