#pragma once
// Text as a sequence of code units (8-bit bytes or UTF-16 units) in an open file.
// The file pointer always stands right after what was consumed, so Position and
// Seek stay exact between text calls.
#include <string>

#include "storage/files/file_handle.h"

namespace kz {

enum class ByteOrder { Native, Swapped };

template <class Unit>
class TextUnits {
 public:
  TextUnits(const FileHandle& file, ByteOrder order) : file_(file), order_(order) {}

  // The next unit without consuming it; false at the end of the file or on failure.
  bool peek(Unit* unit) const;
  bool read(size_t count, std::basic_string<Unit>* text) const;
  // A line ends at CR LF, a lone CR or a lone LF; the end is consumed, not returned.
  bool read_line(std::basic_string<Unit>* line) const;
  bool read_to_end(std::basic_string<Unit>* text) const;
  bool write(const std::basic_string<Unit>& text) const;

 private:
  static constexpr size_t kChunk = 256;
  // Whole units from the current position; a trailing odd byte is left unread.
  bool read_units(Unit* units, size_t count, size_t* got) const;
  bool consume_from(LONGLONG start, size_t units) const;
  Unit ordered(Unit unit) const;

  const FileHandle& file_;
  ByteOrder order_;
};

template <class Unit>
Unit TextUnits<Unit>::ordered(Unit unit) const {
  if (sizeof(Unit) == 1 || order_ == ByteOrder::Native) return unit;
  auto value = static_cast<unsigned short>(unit);
  return static_cast<Unit>(static_cast<unsigned short>((value >> 8) | (value << 8)));
}

template <class Unit>
bool TextUnits<Unit>::read_units(Unit* units, size_t count, size_t* got) const {
  *got = 0;
  LONGLONG start = 0;
  DWORD bytes = 0;
  if (!file_.position(&start) || !file_.read_some(units, static_cast<DWORD>(count * sizeof(Unit)), &bytes)) {
    return false;
  }
  *got = bytes / sizeof(Unit);
  for (size_t i = 0; i < *got; ++i) units[i] = ordered(units[i]);
  return bytes % sizeof(Unit) == 0 || consume_from(start, *got);
}

template <class Unit>
bool TextUnits<Unit>::consume_from(LONGLONG start, size_t units) const {
  return file_.seek(start + static_cast<LONGLONG>(units * sizeof(Unit)), FILE_BEGIN);
}

template <class Unit>
bool TextUnits<Unit>::peek(Unit* unit) const {
  LONGLONG start = 0;
  size_t got = 0;
  if (!file_.position(&start) || !read_units(unit, 1, &got) || got == 0) return false;
  return consume_from(start, 0);
}

template <class Unit>
bool TextUnits<Unit>::read(size_t count, std::basic_string<Unit>* text) const {
  text->clear();
  LONGLONG position = 0;
  LONGLONG size = 0;
  if (!file_.position(&position) || !file_.size(&size)) return false;
  // A request beyond the end asks for no more memory than the file can give.
  size_t available = size > position ? static_cast<size_t>((size - position) / sizeof(Unit)) : 0;
  if (count > available) count = available;
  text->assign(count, Unit());
  size_t got = 0;
  bool ok = count == 0 || read_units(text->data(), count, &got);
  text->resize(got);
  return ok;
}

template <class Unit>
bool TextUnits<Unit>::read_line(std::basic_string<Unit>* line) const {
  line->clear();
  Unit chunk[kChunk];
  for (;;) {
    LONGLONG start = 0;
    size_t got = 0;
    if (!file_.position(&start) || !read_units(chunk, kChunk, &got)) return false;
    if (got == 0) return true;  // the last line has no end marker
    for (size_t i = 0; i < got; ++i) {
      if (chunk[i] == Unit('\n')) return consume_from(start, i + 1);
      if (chunk[i] != Unit('\r')) {
        line->push_back(chunk[i]);
        continue;
      }
      if (i + 1 < got) return consume_from(start, chunk[i + 1] == Unit('\n') ? i + 2 : i + 1);
      Unit next = Unit();
      return consume_from(start, i + 1) && (!peek(&next) || next != Unit('\n') || consume_from(start, i + 2));
    }
  }
}

template <class Unit>
bool TextUnits<Unit>::read_to_end(std::basic_string<Unit>* text) const {
  text->clear();
  Unit chunk[kChunk];
  size_t got = 0;
  do {
    if (!read_units(chunk, kChunk, &got)) return false;
    text->append(chunk, got);
  } while (got == kChunk);
  return true;
}

template <class Unit>
bool TextUnits<Unit>::write(const std::basic_string<Unit>& text) const {
  std::basic_string<Unit> units(text);
  for (Unit& unit : units) unit = ordered(unit);
  return units.empty() || file_.write_all(units.data(), static_cast<DWORD>(units.size() * sizeof(Unit)));
}

}  // namespace kz
