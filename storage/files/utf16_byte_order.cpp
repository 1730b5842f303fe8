/*
 * Settles the byte order of a UTF-16 file from its first two bytes and leaves the file pointer
 * where the text begins. The file must be at its start when this is called.
 */
#include "storage/files/utf16_byte_order.h"

namespace kz {

namespace {

constexpr BYTE kLittleEndianMark[] = {0xFF, 0xFE};
constexpr BYTE kBigEndianMark[] = {0xFE, 0xFF};

bool starts_with(const BYTE* bytes, const BYTE (&mark)[2]) { return bytes[0] == mark[0] && bytes[1] == mark[1]; }

}  // namespace

bool settle_utf16_byte_order(const FileHandle& file, FileDisposition disposition, ByteOrder* order) {
  *order = ByteOrder::Native;
  if (disposition == FileDisposition::CreateOrTruncate) return file.write_all(kLittleEndianMark, 2);
  BYTE start[2] = {};
  DWORD got = 0;
  if (!file.read_some(start, 2, &got)) return false;
  if (got == 2 && starts_with(start, kLittleEndianMark)) return true;
  if (got == 2 && starts_with(start, kBigEndianMark)) {
    *order = ByteOrder::Swapped;
    return true;
  }
  // Without a mark the bytes just read are text, so reading starts over; empty and one-byte files
  // also end here.
  return file.seek(0, FILE_BEGIN);
}

}  // namespace kz
