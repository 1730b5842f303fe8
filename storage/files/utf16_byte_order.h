#pragma once
// The byte order mark of UTF-16 text files.
#include "storage/files/file_handle.h"
#include "storage/files/text_units.h"

namespace kz {

// A new file gets the mark FF FE. An existing file is read in the order its mark
// gives (FE FF means big-endian), with the position after the mark; a file without
// one is little-endian from its first byte. False when the file cannot be read or written.
bool settle_utf16_byte_order(const FileHandle& file, FileDisposition disposition, ByteOrder* order);

}  // namespace kz
