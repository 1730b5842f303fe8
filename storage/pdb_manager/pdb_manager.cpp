// Databases, navigation, records, schemas, sorting and categories of CPDBManager.
#include "storage/pdb_manager/pdb_manager.h"

#include <string>
#include <utility>

#include "module/automation.h"
#include "module/code_page_text.h"
#include "module/unique.h"
#include "storage/pdb/pdb_engine.h"

namespace kz {

namespace {

// A mode without access bits could do nothing; like mode 0 it means reading and writing.
uint32_t effective_mode(uint32_t mode) {
  // Other mode bits are kept, and the completed mode goes both to the engine and to the list's
  // node.
  return (mode & KZ_PDB_OPEN_MODE_READ_WRITE) ? mode : mode | KZ_PDB_OPEN_MODE_READ_WRITE;
}

// Paths always go through the code page: the file system reads them that way.
// A name without an exact form there is refused: a look-alike would name
// another file (fullwidth dots and backslashes even another folder).
HRESULT path_of(BSTR name, std::string& path) {
  switch (ansi_of_wide(name, SysStringLen(name), path)) {
    case TextConversion::Done: return S_OK;
    case TextConversion::NoExactForm: return E_INVALIDARG;
    case TextConversion::Failed: break;
  }
  return E_OUTOFMEMORY;
}

// Text for the database; "could not convert" when a character has no byte.
bool narrow_for(OpenDatabase& database, BSTR text, std::string& result) {
  if (narrow_bstr(text, database.encoding(), result)) return true;
  // The cursor has not been called at this point and knows nothing of the failure, so the code is
  // kept on the database, where last_error prefers it. Running out of memory while narrowing gives
  // the same code.
  database.set_error(KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
  return false;
}

}  // namespace

// Calls that look up their database here drop the error the manager left from the call before, so
// last_error goes back to the cursor's own. GetLastError goes to open_.find instead, because this
// method would erase the error it reports.
OpenDatabase* CPDBManager::database(long db) {
  OpenDatabase* found = open_.find(db);
  if (found) found->clear_error();
  return found;
}

// The text is narrowed inside the lambda because its encoding belongs to the database, known only
// once the handle is found. operation runs only when that worked; otherwise the error is already
// set.
template <class Operation>
HRESULT CPDBManager::act_on_text(long db, BSTR text, VARIANT_BOOL* rtn, Operation operation) {
  return act(db, rtn, [&](OpenDatabase& found) {
    std::string narrow;
    return narrow_for(found, text, narrow) && operation(found.cursor(), narrow);
  });
}

// --- Databases --------------------------------------------------------------

// Style, card and database ID name nothing on the desktop: the name is the path.
STDMETHODIMP CPDBManager::Open(OpenStylesConstants, BSTR dbName, long, long, long type, long creator,
                               OpenModesConstants mode, long* db) {
  if (!db) return E_POINTER;
  *db = 0;
  if (!SysStringLen(dbName)) return E_INVALIDARG;
  return with_text(module(), dbName, [&](HostString* name) {
    // The casts keep all 32 bits, so an identifier that arrives as a negative long still matches:
    // -1 becomes 4294967295.
    auto wanted_type = static_cast<uint32_t>(type);
    auto wanted_creator = static_cast<uint32_t>(creator);
    // A second Open of the same name, creator and type gets the same handle and the same cursor,
    // so its users share one current record. Its mode argument has no effect: access and text
    // encoding stay as the first Open set them. Each such Open needs its own Close.
    if (OpenDatabase* shared = open_.find_shared(name, wanted_creator, wanted_type)) {
      shared->add_opener();
      *db = shared->handle();
      return S_OK;
    }
    std::string path;
    if (HRESULT hr = path_of(dbName, path); FAILED(hr)) return hr;
    uint32_t opened_mode = effective_mode(static_cast<uint32_t>(mode));
    return remember(pdb::open(path, wanted_type, wanted_creator, opened_mode), name, wanted_creator, wanted_type,
                    opened_mode, db);
  });
}

STDMETHODIMP CPDBManager::CreateDatabase(BSTR dbName, long type, long creator, long* dbHandle) {
  if (!dbHandle) return E_POINTER;
  *dbHandle = 0;
  if (!SysStringLen(dbName)) return E_INVALIDARG;
  return with_text(module(), dbName, [&](HostString* name) {
    std::string path;
    if (HRESULT hr = path_of(dbName, path); FAILED(hr)) return hr;
    auto wanted_type = static_cast<uint32_t>(type);
    auto wanted_creator = static_cast<uint32_t>(creator);
    // The new database is left open for reading and writing and counts one opener, so it needs a
    // Close like an opened one.
    return remember(pdb::create(path, wanted_type, wanted_creator, KZ_PDB_OPEN_MODE_READ_WRITE), name, wanted_creator,
                    wanted_type, KZ_PDB_OPEN_MODE_READ_WRITE, dbHandle);
  });
}

HRESULT CPDBManager::remember(std::unique_ptr<pdb::TableCursor> cursor, HostString* name, uint32_t creator,
                              uint32_t type, uint32_t mode, long* db) {
  // A database that cannot be opened or created is no HRESULT failure. GetLastError for handle 0
  // then answers KZ_PDB_ERR_NO_OPEN_DATABASE, as no node is found and close_failure has nothing
  // for 0.
  if (!cursor) return S_OK;  // the database stays closed; db is 0
  OpenDatabase* added = open_.add(std::move(cursor), name, creator, type, mode);
  if (!added) return E_OUTOFMEMORY;
  *db = added->handle();
  return S_OK;
}

// creator comes before type here, the reverse of Open and CreateDatabase; since both are longs, a
// swapped call still compiles.
STDMETHODIMP CPDBManager::DeleteDatabase(BSTR dbName, long creator, long type, VARIANT_BOOL* rtn) {
  if (!rtn) return E_POINTER;
  *rtn = VARIANT_FALSE;
  if (!SysStringLen(dbName)) return E_INVALIDARG;
  std::string path;
  if (HRESULT hr = path_of(dbName, path); FAILED(hr)) return hr;
  bool deleted = pdb::delete_database(path, static_cast<uint32_t>(creator), static_cast<uint32_t>(type));
  *rtn = deleted ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// False also when the final save failed, which leaves the file as it was; the
// handle's GetLastError then tells why.
STDMETHODIMP CPDBManager::Close(long db, VARIANT_BOOL* rtn) {
  // With several openers the earlier Closes only count down and answer true; the handle stays
  // usable until the last one. An unknown handle answers false.
  if (!rtn) return E_POINTER;
  *rtn = open_.close(db) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// --- State ------------------------------------------------------------------

STDMETHODIMP CPDBManager::GetLastError(long db, ErrorsConstants* error) {
  if (!error) return E_POINTER;
  OpenDatabase* found = open_.find(db);
  // An open database answers first: the manager's own error if one is set, else the cursor's. For
  // a handle that is gone, the failed save of its last Close is looked up, and anything else is
  // KZ_PDB_ERR_NO_OPEN_DATABASE. The manager's error is not cleared, so it can be read twice.
  int32_t code = found ? found->last_error() : open_.close_failure(db).value_or(KZ_PDB_ERR_NO_OPEN_DATABASE);
  *error = static_cast<ErrorsConstants>(code);
  return S_OK;
}

STDMETHODIMP CPDBManager::NumRecords(long db, long* count) {
  return query(db, count, [](pdb::TableCursor& cursor) { return cursor.record_count(); });
}

STDMETHODIMP CPDBManager::CurrentIndex(long db, long* index) {
  return query(db, index, [](pdb::TableCursor& cursor) { return cursor.current_index(); });
}

STDMETHODIMP CPDBManager::Bof(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().bof(); });
}

STDMETHODIMP CPDBManager::Eof(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().eof(); });
}

STDMETHODIMP CPDBManager::GetDatabaseAttributes(long db, long* attributes) {
  return query(db, attributes, [](pdb::TableCursor& cursor) {
    // A getter that leaves value alone yields 0; GetLastError is what tells that from a real 0.
    uint16_t value = 0;
    cursor.get_database_attributes(value);
    return value;
  });
}

STDMETHODIMP CPDBManager::SetDatabaseAttributes(long db, long attributes, VARIANT_BOOL* rtn) {
  return act(db, rtn, [attributes](OpenDatabase& found) {
    // Checked before the cast, which would otherwise drop the upper bits: 65536 would become 0 and
    // clear every attribute.
    if (attributes < 0 || attributes > UINT16_MAX) {  // the header holds 16 bits
      found.set_error(KZ_PDB_ERR_INVALID_PARAM);
      return false;
    }
    return found.cursor().set_database_attributes(static_cast<uint16_t>(attributes));
  });
}

STDMETHODIMP CPDBManager::CreateDBUniqueNumber(long db, long* number) {
  return query(db, number, [](pdb::TableCursor& cursor) { return cursor.create_unique_number(); });
}

// --- Navigation -------------------------------------------------------------

STDMETHODIMP CPDBManager::MoveFirst(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().move_first(); });
}

STDMETHODIMP CPDBManager::MoveLast(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().move_last(); });
}

STDMETHODIMP CPDBManager::MoveNext(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().move_next(); });
}

STDMETHODIMP CPDBManager::MovePrev(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().move_prev(); });
}

STDMETHODIMP CPDBManager::GotoIndex(long db, long index, VARIANT_BOOL* rtn) {
  return act(db, rtn, [index](OpenDatabase& found) { return found.cursor().goto_index(index); });
}

STDMETHODIMP CPDBManager::FindRecordByID(long db, long id, VARIANT_BOOL* rtn) {
  // Unique IDs are unsigned in the engine; the cast keeps the bits of a negative long.
  return act(db, rtn,
             [id](OpenDatabase& found) { return found.cursor().find_record_by_id(static_cast<uint32_t>(id)); });
}

// --- Records ----------------------------------------------------------------

STDMETHODIMP CPDBManager::CreateRecord(long db, long Size, VARIANT_BOOL* rtn) {
  return act(db, rtn, [Size](OpenDatabase& found) { return found.cursor().create_record(Size); });
}

STDMETHODIMP CPDBManager::CreateRecordBySchema(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().create_record_by_schema(); });
}

STDMETHODIMP CPDBManager::EditRecord(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().edit_record(); });
}

STDMETHODIMP CPDBManager::UpdateRecord(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().update_record(); });
}

STDMETHODIMP CPDBManager::CancelRecordEdit(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().cancel_record_edit(); });
}

STDMETHODIMP CPDBManager::DeleteRecord(long db, VARIANT_BOOL* rtn) {
  return DeleteRecordEx(db, KZ_PDB_DELETE_MODE_DELETE, rtn);
}

STDMETHODIMP CPDBManager::DeleteRecordEx(long db, DeleteModesConstants delete_mode, VARIANT_BOOL* rtn) {
  return act(db, rtn, [delete_mode](OpenDatabase& found) { return found.cursor().delete_record(delete_mode); });
}

STDMETHODIMP CPDBManager::RemoveAllRecords(long db, VARIANT_BOOL* rtn) {
  return act(db, rtn, [](OpenDatabase& found) { return found.cursor().remove_all_records(); });
}

STDMETHODIMP CPDBManager::ResizeRecord(long db, long Size, VARIANT_BOOL* rtn) {
  return act(db, rtn, [Size](OpenDatabase& found) { return found.cursor().resize_record(Size); });
}

STDMETHODIMP CPDBManager::RecordSize(long db, long* Size) {
  return query(db, Size, [](pdb::TableCursor& cursor) {
    uint32_t size = 0;
    cursor.record_size(size);
    return size;
  });
}

// --- Record metadata --------------------------------------------------------

// A new record not yet attached answers the dirty attribute (with a failure).
STDMETHODIMP CPDBManager::RecordAttributes(long db, BYTE* attributes) {
  return query(db, attributes, [](pdb::TableCursor& cursor) {
    // value is returned whatever record_attributes reports, because a failed call can still set
    // it.
    uint8_t value = 0;
    cursor.record_attributes(value);
    return value;
  });
}

STDMETHODIMP CPDBManager::RecordAttributesEx(long db, long index, BYTE* attributes) {
  return query(db, attributes, [index](pdb::TableCursor& cursor) {
    uint8_t value = 0;
    cursor.record_attributes_at(index, value);
    return value;
  });
}

STDMETHODIMP CPDBManager::SetRecordAttributes(long db, BYTE attributes, VARIANT_BOOL* rtn) {
  return act(db, rtn, [attributes](OpenDatabase& found) { return found.cursor().set_record_attributes(attributes); });
}

STDMETHODIMP CPDBManager::RecordCategoryID(long db, long* id) {
  return query(db, id, [](pdb::TableCursor& cursor) {
    // The engine's 8-bit category is widened to the long of the interface, so an ID is between 0
    // and 255.
    uint8_t category = 0;
    cursor.record_category(category);
    return category;
  });
}

STDMETHODIMP CPDBManager::SetRecordCategoryID(long db, long category, VARIANT_BOOL* rtn) {
  return act(db, rtn, [category](OpenDatabase& found) { return found.cursor().set_record_category(category); });
}

STDMETHODIMP CPDBManager::RecordUniqueID(long db, long* id) {
  return query(db, id, [](pdb::TableCursor& cursor) { return cursor.dbase_record_get_unique_id(); });
}

// --- Schema -----------------------------------------------------------------

STDMETHODIMP CPDBManager::CreateTable(long db, BSTR tableName, BSTR fieldString, VARIANT_BOOL* rtn) {
  return act(db, rtn, [&](OpenDatabase& found) {
    std::string table, definition;
    // Both texts are narrowed before create_table runs, and && stops at the first that fails. The
    // schema thus stays as it was when either has a character without a byte.
    return narrow_for(found, tableName, table) && narrow_for(found, fieldString, definition) &&
           found.cursor().create_table(table, definition);
  });
}

STDMETHODIMP CPDBManager::SetNumFields(long db, long count, VARIANT_BOOL* rtn) {
  // Replaces the whole schema and drops the sort. The fields are then numbered from 0: after a
  // count of 3, SetFieldType takes 0, 1 and 2.
  return act(db, rtn, [count](OpenDatabase& found) { return found.cursor().set_num_fields(count); });
}

STDMETHODIMP CPDBManager::SetFieldType(long db, long number, FieldTypesConstants type, long length, VARIANT_BOOL* rtn) {
  // The cursor refuses this once its schema is complete, so a finished table cannot be retyped. A
  // length of 0 makes a string variable; a length of 10 leaves room for 9 characters and the NUL.
  return act(db, rtn, [=](OpenDatabase& found) { return found.cursor().set_field_type(number, type, length); });
}

STDMETHODIMP CPDBManager::GetNumFields(long db, long* numFields) {
  return query(db, numFields, [](pdb::TableCursor& cursor) { return cursor.get_num_fields(); });
}

// --- Sorting ----------------------------------------------------------------

STDMETHODIMP CPDBManager::SetSort(long db, BSTR sortString, VARIANT_BOOL* rtn) {
  // A sort lasts no longer than the schema: CreateTable and SetNumFields drop it when they
  // succeed, so it has to be set after them.
  return act_on_text(db, sortString, rtn,
                     [](pdb::TableCursor& cursor, const std::string& text) { return cursor.set_sort(text); });
}

STDMETHODIMP CPDBManager::SetSortFields(long db, long fields, VARIANT_BOOL* rtn) {
  return act(db, rtn, [fields](OpenDatabase& found) { return found.cursor().set_sort_field(fields); });
}

STDMETHODIMP CPDBManager::GetSortFields(long db, long* sortFields) {
  return query(db, sortFields, [](pdb::TableCursor& cursor) { return cursor.get_sort_fields(); });
}

// --- Categories -------------------------------------------------------------

// name keeps its text when the database has no name to give.
STDMETHODIMP CPDBManager::GetCategoryName(long db, long index, BSTR* name, VARIANT_BOOL* rtn) {
  // Both pointers are tested before either is written, so E_POINTER leaves the caller's variables
  // alone.
  if (!name || !rtn) return E_POINTER;
  *rtn = VARIANT_FALSE;
  OpenDatabase* found = database(db);
  std::string text;
  if (!found || !found->cursor().get_category_name(index, text)) return S_OK;
  // Made before the old string is given up: when memory runs out, name still holds its old text.
  BSTR result = bstr_of_text(text, found->encoding());
  if (!result) return E_OUTOFMEMORY;
  // The old BSTR passes to UniqueBstr, which frees it on return. name must therefore hold null or
  // a valid BSTR on entry.
  UniqueBstr replaced(std::exchange(*name, result));
  *rtn = VARIANT_TRUE;
  return S_OK;
}

STDMETHODIMP CPDBManager::SetCategoryName(long db, long index, BSTR name, VARIANT_BOOL* rtn) {
  // A name that cannot be narrowed never reaches the cursor, so the category keeps its old one.
  return act_on_text(db, name, rtn, [index](pdb::TableCursor& cursor, const std::string& text) {
    return cursor.set_category_name(index, text);
  });
}

}  // namespace kz
