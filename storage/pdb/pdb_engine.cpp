/*
 * Opens, creates, deletes and closes databases on the current file system. Opening locates the
 * file, reads it whole, parses it and checks its kind, type, creator and name, then hands the
 * parsed file and its still open stream to a cursor. Creating writes a database without records
 * and goes through that same opening path, so a new file has to pass the same checks. Closing
 * saves through the cursor before letting it go. Refusals come back as null or false.
 */
#include "storage/pdb/pdb_engine.h"

#include <ctime>
#include <algorithm>
#include <new>

#include "storage/pdb/pdb_constants.h"

namespace kz::pdb {

namespace {

constexpr size_t kMaxBaseName = 31;
constexpr uint64_t kMaxFileSize = UINT32_MAX;  // offsets in the file are 32 bits

// `path` is the candidate that really opened, so a deletion hits the file that was inspected; a
// null stream means neither candidate opened.
struct OpenedFile {
  std::unique_ptr<FileStream> stream;
  std::string path;
};

// Tries the name as given first, then with the extension added: "Notes" leads to "Notes", else
// "Notes.pdb". Any failure of the first, not just absence, moves on to the second.
OpenedFile open_file(const std::string& path, FileAccess access) {
  FileSystem& disk = FileSystem::current();
  for (const std::string& candidate : {path, path + ".pdb"})
    if (auto stream = disk.open(candidate, access)) return {std::move(stream), candidate};
  return {};
}

// The whole file in one block, left as it was read: the records become slices of it.
std::unique_ptr<uint8_t[]> read_all(FileStream& stream, size_t& size) {
  std::optional<uint64_t> length = stream.length();
  if (!length || *length > kMaxFileSize || !stream.seek(0)) return nullptr;
  size = static_cast<size_t>(*length);
  // An empty file still yields a one-byte block, so null means failure alone; judging the content
  // is left to the parser.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[std::max<size_t>(size, 1)]);
  if (!block || (size > 0 && !stream.read(block.get(), size))) return nullptr;
  return block;
}

bool is_data_database(const PdbHeader& header) {
  return header.type != four_char_code("appl") && header.type != four_char_code("libr") &&
         !(header.attributes & KZ_PDB_HDR_ATTR_RES_DB);
}

// Zero is the wildcard: a caller passing 0 accepts whatever type or creator the file has.
bool matches(uint32_t wanted, uint32_t actual) { return wanted == 0 || wanted == actual; }

bool has_pdb_extension(const std::string& path) {
  for (size_t i = 0; i + 4 <= path.size(); ++i) {
    std::string part = path.substr(i, 4);
    for (char& c : part) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (part == ".pdb") return true;
  }
  return false;
}

// The sum is made in 64 bits and then cut to the header's 32-bit seconds.
uint32_t palm_now() { return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + kPalmEpochOffset); }

bool write_new_database(FileStream& out, const std::string& name, uint32_t type, uint32_t creator) {
  PdbHeader header;
  header.set_name(name);
  header.attributes = KZ_PDB_HDR_ATTR_BACKUP;
  header.version = 1;
  header.creation_date = header.modification_date = palm_now();
  header.type = type;
  header.creator = creator;
  header.unique_id_seed = 1;
  uint8_t image[PdbHeader::kSize + 2] = {};
  header.encode(image);
  return out.write(image, sizeof image) && out.flush();
}

}  // namespace

// "db/Notes" and "db\Notes" both give "Notes"; a path ending in a separator gives an empty name,
// which creation refuses.
std::string database_base_name(const std::string& path) {
  size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

namespace {

std::unique_ptr<TableCursor> open_database(const std::string& path, uint32_t type, uint32_t creator, uint32_t mode) {
  // Reading alone needs the read bit without the write bit; a mode with neither opens for writing
  // and so takes the exclusive lock.
  bool read_only = (mode & KZ_PDB_OPEN_MODE_READ) && !(mode & KZ_PDB_OPEN_MODE_WRITE);
  OpenedFile opened = open_file(path, read_only ? FileAccess::ReadOnly : FileAccess::ReadWrite);
  if (!opened.stream) return nullptr;
  size_t size = 0;
  std::unique_ptr<uint8_t[]> block = read_all(*opened.stream, size);
  if (!block) return nullptr;
  std::unique_ptr<PdbFile> file = PdbFile::parse(std::move(block), size);
  if (!file || !is_data_database(file->header)) return nullptr;
  if (!matches(type, file->header.type) || !matches(creator, file->header.creator)) return nullptr;
  // The stored name is compared with the path the caller gave, not with the candidate that opened:
  // "db/Notes" may open "Notes.pdb", but its header must say "Notes".
  if (file->header.name_text() != database_base_name(path)) return nullptr;
  return TableCursor::adopt(std::move(file), std::move(opened.stream), mode);
}

std::unique_ptr<TableCursor> create_database(const std::string& path, uint32_t type, uint32_t creator,
                                             uint32_t mode) {
  std::string name = database_base_name(path);
  if (name.empty() || name.size() > kMaxBaseName) return nullptr;
  std::string file_path = has_pdb_extension(path) ? path : path + ".pdb";
  FileSystem& disk = FileSystem::current();
  // Made only where nothing is: a database that is there, however it came, is never made over.
  auto out = disk.open(file_path, FileAccess::CreateNew);
  if (!out) return nullptr;
  bool written = write_new_database(*out, name, type, creator);
  // The new file is held exclusively, so it must be let go before it can be reopened or removed.
  out.reset();
  if (!written) {
    disk.remove(file_path);  // the file this call made
    return nullptr;
  }
  return open_database(path, type, creator, mode);
}

bool remove_database(const std::string& path, uint32_t creator, uint32_t type) {
  PdbHeader header;
  // The inner scope closes the stream before the removal, since an open handle of ours would block
  // it on Windows.
  std::string found;
  {
    OpenedFile opened = open_file(path, FileAccess::ReadOnly);
    uint8_t bytes[PdbHeader::kSize];
    if (!opened.stream || !opened.stream->read(bytes, sizeof bytes)) return false;
    header = PdbHeader::decode(bytes);
    found = opened.path;
  }
  if (!matches(creator, header.creator) || !matches(type, header.type)) return false;
  return FileSystem::current().remove(found);
}

}  // namespace

// The entry points catch for all that they make (paths on the way to the disk,
// the file's block, the cursor): running out of memory is a failed call.
std::unique_ptr<TableCursor> open(const std::string& path, uint32_t type, uint32_t creator, uint32_t mode) {
  try {
    return open_database(path, type, creator, mode);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<TableCursor> create(const std::string& path, uint32_t type, uint32_t creator, uint32_t mode) {
  try {
    return create_database(path, type, creator, mode);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Creator comes before type here, the reverse of `open` and `create`; both are plain integers, so
// a swap compiles silently.
bool delete_database(const std::string& path, uint32_t creator, uint32_t type) {
  try {
    return remove_database(path, creator, type);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The error is read after the save so that it reflects the save's outcome. The cursor is given up
// even when saving fails, so its unsaved changes cannot be retried.
bool close(std::unique_ptr<TableCursor> cursor, int32_t* error) {
  bool saved = cursor && cursor->save();
  if (error) *error = cursor ? cursor->get_last_error() : KZ_PDB_ERR_NO_OPEN_DATABASE;
  return saved;
}

int32_t get_last_error(const TableCursor* cursor) {
  return cursor ? cursor->get_last_error() : KZ_PDB_ERR_NO_OPEN_DATABASE;
}

}  // namespace kz::pdb
