#pragma once
// The crash-safe save. A save first writes the database's new image to a
// journal beside it ("<database>.kzsave"), flushed to the disk and closed by a
// trailer that marks it complete; from that moment the save has happened. Then,
// still holding the database's writer lock, it writes the image over the
// database in place, cuts it to length, flushes, and deletes the journal. The
// file itself (its permissions, attributes, links to it) is never replaced.
// Opening a database first finishes what a killed save left: a complete journal
// is written into the database again, an incomplete one is deleted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/pdb/file_system.h"

namespace kz::pdb {

std::string journal_path(const std::string& database_path);

// The image with its trailer, flushed. On failure what was written is deleted.
bool write_journal(FileSystem& disk, const std::string& journal, const std::vector<uint8_t>& image);
// The image of a complete journal; nothing when the journal is missing, torn or damaged.
std::optional<std::vector<uint8_t>> read_journal(FileSystem& disk, const std::string& journal);
// Writes `image` over the file from its first byte, cuts the file after it and flushes.
bool write_in_place(FileStream& stream, const std::vector<uint8_t>& image);

}  // namespace kz::pdb
