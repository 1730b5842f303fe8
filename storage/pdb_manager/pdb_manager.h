/*
 * Turns a numeric database handle into work on an engine cursor and the outcome into automation
 * values. Open and CreateDatabase put a cursor into the list of open databases and return its
 * handle, which later calls pass back until Close. Most calls look the handle up with database(),
 * which also clears the last manager error, and then let act or query run a small operation.
 * Field, search and buffer calls add a conversion between automation and engine values. Everyone
 * using a handle shares one cursor and one error state, so the error must be read before the next
 * call.
 */
#pragma once
// Record databases for applications: automation calls turned into calls of
// the database engine, with one shared handle per open database. Engine
// failures are answered with False or 0 and left for GetLastError; only missing
// required names and exhausted memory fail the call itself. One per module.
#include <windows.h>
#include <cstdint>
#include <memory>

#include "kzcore.h"
#include "module/object.h"
#include "storage/pdb/table_cursor.h"
#include "storage/pdb_manager/open_database_list.h"

namespace kz {

// Holds no data of its own but the list of open databases. Destroying the object destroys that
// list, which closes and saves what applications left open.
class CPDBManager : public ObjectBase, public Dispatch<IPDBManager>, public ErrorSupport<IPDBManager> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::PDBManager;
  // IUnknown and IDispatch are both reached through the IPDBManager base. ISupportErrorInfo also
  // derives from IUnknown, so a direct cast would be ambiguous, and COM needs one constant
  // IUnknown pointer per object.
  static constexpr InterfaceEntry<CPDBManager> kInterfaces[] = {
      {IID_IUnknown, as<CPDBManager, IPDBManager>},
      {IID_IDispatch, as<CPDBManager, IPDBManager>},
      {IID_IPDBManager, as<CPDBManager, IPDBManager>},
      {IID_ISupportErrorInfo, as<CPDBManager, ISupportErrorInfo>},
  };

  // The module is handed to the base and fetched again with module() for host strings and for the
  // buffer converter.
  explicit CPDBManager(Module* module) : ObjectBase(module) {}

  // Success of the call does not mean that the database is open: when the engine cannot open it,
  // the result is S_OK and db is 0. Test the handle.
  STDMETHODIMP Open(OpenStylesConstants style, BSTR dbName, long cardNo, long dbID, long type, long creator,
                    OpenModesConstants mode, long* db) override;
  STDMETHODIMP CreateDatabase(BSTR dbName, long type, long creator, long* dbHandle) override;
  // Creator comes before type here, the reverse of Open and CreateDatabase. Both are long, so the
  // compiler does not catch a swap.
  STDMETHODIMP DeleteDatabase(BSTR dbName, long creator, long type, VARIANT_BOOL* rtn) override;
  // Each successful Open needs its own Close, even when several of them returned the same handle.
  STDMETHODIMP Close(long db, VARIANT_BOOL* rtn) override;

  // Reading the error does not clear it. An unknown handle answers KZ_PDB_ERR_NO_OPEN_DATABASE,
  // which tells a real 0 or False from a missing database.
  STDMETHODIMP GetLastError(long db, ErrorsConstants* error) override;
  STDMETHODIMP NumRecords(long db, long* count) override;
  STDMETHODIMP CurrentIndex(long db, long* index) override;
  STDMETHODIMP Bof(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP Eof(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP GetDatabaseAttributes(long db, long* attributes) override;
  // Accepts 0 to 65535. Other values give False with KZ_PDB_ERR_INVALID_PARAM and leave the
  // database alone.
  STDMETHODIMP SetDatabaseAttributes(long db, long attributes, VARIANT_BOOL* rtn) override;
  STDMETHODIMP CreateDBUniqueNumber(long db, long* number) override;

  STDMETHODIMP MoveFirst(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP MoveLast(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP MoveNext(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP MovePrev(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP GotoIndex(long db, long index, VARIANT_BOOL* rtn) override;
  // The signed id is taken as the unsigned number with the same bits, so ids from 2147483648 up
  // are passed as negative values.
  STDMETHODIMP FindRecordByID(long db, long id, VARIANT_BOOL* rtn) override;

  STDMETHODIMP CreateRecord(long db, long Size, VARIANT_BOOL* rtn) override;
  STDMETHODIMP CreateRecordBySchema(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP EditRecord(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP UpdateRecord(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP CancelRecordEdit(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP DeleteRecord(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP DeleteRecordEx(long db, DeleteModesConstants delete_mode, VARIANT_BOOL* rtn) override;
  STDMETHODIMP RemoveAllRecords(long db, VARIANT_BOOL* rtn) override;
  STDMETHODIMP ResizeRecord(long db, long Size, VARIANT_BOOL* rtn) override;
  STDMETHODIMP RecordSize(long db, long* Size) override;

  STDMETHODIMP RecordAttributes(long db, BYTE* attributes) override;
  // Takes the record by index, where RecordAttributes asks the cursor without one.
  STDMETHODIMP RecordAttributesEx(long db, long index, BYTE* attributes) override;
  STDMETHODIMP SetRecordAttributes(long db, BYTE attributes, VARIANT_BOOL* rtn) override;
  STDMETHODIMP RecordCategoryID(long db, long* id) override;
  STDMETHODIMP SetRecordCategoryID(long db, long category, VARIANT_BOOL* rtn) override;
  STDMETHODIMP RecordUniqueID(long db, long* id) override;

  STDMETHODIMP CreateTable(long db, BSTR tableName, BSTR fieldString, VARIANT_BOOL* rtn) override;
  STDMETHODIMP SetNumFields(long db, long count, VARIANT_BOOL* rtn) override;
  STDMETHODIMP SetFieldType(long db, long number, FieldTypesConstants type, long length, VARIANT_BOOL* rtn) override;
  STDMETHODIMP GetNumFields(long db, long* numFields) override;

  // The getters return no success flag. A failed read gives the type's zero, so a stored 0 and a
  // failure look alike until GetLastError is asked.
  STDMETHODIMP GetFieldAsBoolean(long db, long fieldNum, VARIANT_BOOL* Var) override;
  STDMETHODIMP GetFieldAsByte(long db, long fieldNum, BYTE* Var) override;
  STDMETHODIMP GetFieldAsInteger(long db, long fieldNum, short* Var) override;
  STDMETHODIMP GetFieldAsLong(long db, long fieldNum, long* Var) override;
  STDMETHODIMP GetFieldAsString(long db, long fieldNum, BSTR* Var) override;
  STDMETHODIMP GetFieldAsDate(long db, long fieldNum, DATE* Var) override;
  STDMETHODIMP GetFieldAsSingle(long db, long fieldNum, float* Var) override;
  STDMETHODIMP GetFieldAsDouble(long db, long fieldNum, double* Var) override;
  STDMETHODIMP GetFieldAsCurrency(long db, long fieldNum, CURRENCY* Var) override;
  // In the writers Var is the value and rtn the success. For the Boolean form both have the same
  // type: storing False successfully gives rtn True.
  STDMETHODIMP WriteFieldAsBoolean(long db, long fieldNum, VARIANT_BOOL Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldAsByte(long db, long fieldNum, BYTE Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldAsInteger(long db, long fieldNum, short Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldAsLong(long db, long fieldNum, long Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldAsString(long db, long fieldNum, BSTR Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldAsDate(long db, long fieldNum, DATE Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldAsSingle(long db, long fieldNum, float Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldAsDouble(long db, long fieldNum, double Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldAsCurrency(long db, long fieldNum, CURRENCY Var, VARIANT_BOOL* rtn) override;

  // These share their code with the calls by field number. Only the pair of field and offset
  // arguments differs.
  STDMETHODIMP GetFieldByOffsetAsBoolean(long db, long offset, VARIANT_BOOL* Var) override;
  STDMETHODIMP GetFieldByOffsetAsByte(long db, long offset, BYTE* Var) override;
  STDMETHODIMP GetFieldByOffsetAsInteger(long db, long offset, short* Var) override;
  STDMETHODIMP GetFieldByOffsetAsLong(long db, long offset, long* Var) override;
  STDMETHODIMP GetFieldByOffsetAsString(long db, long offset, BSTR* Var) override;
  STDMETHODIMP GetFieldByOffsetAsDate(long db, long offset, DATE* Var) override;
  STDMETHODIMP GetFieldByOffsetAsSingle(long db, long offset, float* Var) override;
  STDMETHODIMP GetFieldByOffsetAsDouble(long db, long offset, double* Var) override;
  STDMETHODIMP GetFieldByOffsetAsCurrency(long db, long offset, CURRENCY* Var) override;
  STDMETHODIMP WriteFieldByOffsetAsBoolean(long db, long offset, VARIANT_BOOL Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldByOffsetAsByte(long db, long offset, BYTE Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldByOffsetAsInteger(long db, long offset, short Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldByOffsetAsLong(long db, long offset, long Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldByOffsetAsString(long db, long offset, BSTR Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldByOffsetAsDate(long db, long offset, DATE Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldByOffsetAsSingle(long db, long offset, float Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldByOffsetAsDouble(long db, long offset, double Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteFieldByOffsetAsCurrency(long db, long offset, CURRENCY Var, VARIANT_BOOL* rtn) override;

  // Searching works by field number only; there is no form by offset.
  STDMETHODIMP FindRecordByFieldAsBoolean(long db, long fieldNum, VARIANT_BOOL Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP FindRecordByFieldAsByte(long db, long fieldNum, BYTE Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP FindRecordByFieldAsInteger(long db, long fieldNum, short Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP FindRecordByFieldAsLong(long db, long fieldNum, long Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP FindRecordByFieldAsString(long db, long fieldNum, BSTR Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP FindRecordByFieldAsDate(long db, long fieldNum, DATE Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP FindRecordByFieldAsSingle(long db, long fieldNum, float Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP FindRecordByFieldAsDouble(long db, long fieldNum, double Var, VARIANT_BOOL* rtn) override;
  STDMETHODIMP FindRecordByFieldAsCurrency(long db, long fieldNum, CURRENCY Var, VARIANT_BOOL* rtn) override;

  STDMETHODIMP SetSort(long db, BSTR sortString, VARIANT_BOOL* rtn) override;
  STDMETHODIMP SetSortFields(long db, long fields, VARIANT_BOOL* rtn) override;
  STDMETHODIMP GetSortFields(long db, long* sortFields) override;

  // name is read as well as written: its old string is freed on success, so pass a null or valid
  // BSTR.
  STDMETHODIMP GetCategoryName(long db, long index, BSTR* name, VARIANT_BOOL* rtn) override;
  STDMETHODIMP SetCategoryName(long db, long index, BSTR name, VARIANT_BOOL* rtn) override;

  // buffer is the address of the application's memory carried in a long, and 0 is refused. The
  // caller must provide enough room for the record.
  STDMETHODIMP ReadRecord(long db, long buffer, VARIANT_BOOL* rtn) override;
  STDMETHODIMP WriteRecord(long db, long buffer, VARIANT_BOOL* rtn) override;
  // Unlike its neighbours this returns a count in rtn and not an automation Boolean, and 0 covers
  // failures too.
  STDMETHODIMP BulkRead(long db, long recordCount, long buffer, long* rtn) override;

 private:
  // Lets ReadRecord and WriteRecord share transfer_record, so that setting up and removing the
  // converter is written once.
  enum class Transfer : uint8_t { Read, Write };

  // The open database behind a handle, its manager error cleared for the new
  // call; null for zero, closed and unknown handles.
  OpenDatabase* database(long db);
  // Takes ownership of the cursor. A null cursor is not an error of the call, and db is written
  // only on success, so it must already be 0.
  HRESULT remember(std::unique_ptr<pdb::TableCursor> cursor, HostString* name, uint32_t creator, uint32_t type,
                   uint32_t mode, long* db);

  // rtn is operation(database) as an automation Boolean; False without a database.
  template <class Operation>
  HRESULT act(long db, VARIANT_BOOL* rtn, Operation operation) {
    // A null result pointer is the one case in which act itself fails. A False from the operation
    // still gives S_OK.
    if (!rtn) return E_POINTER;
    *rtn = VARIANT_FALSE;
    // The bool is translated explicitly because VARIANT_TRUE is -1. A plain conversion would store
    // 1, which callers comparing with True do not recognise.
    if (OpenDatabase* found = database(db)) *rtn = operation(*found) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // *result is operation(cursor); 0 without a database.
  template <class T, class Operation>
  HRESULT query(long db, T* result, Operation operation) {
    // The pointer is tested before the lookup, so a refused call also leaves the previous error in
    // place.
    if (!result) return E_POINTER;
    *result = T();
    // The cast adapts the engine's type to the automation type. An unsigned 32-bit result above
    // 2147483647 comes out as a negative long.
    if (OpenDatabase* found = database(db)) *result = static_cast<T>(operation(found->cursor()));
    return S_OK;
  }
  // The cursor operation with text converted for the database; False and
  // "could not convert" when a character has no byte.
  template <class Operation>
  HRESULT act_on_text(long db, BSTR text, VARIANT_BOOL* rtn, Operation operation);

  // The Field classes carry what differs between types: the automation type, the engine's value
  // type and the conversions in both directions. The three field templates are defined in the
  // source file that uses them, so calls from elsewhere would not link.
  template <class Field>
  HRESULT get_field(long db, long field, long offset, typename Field::Automation* result);
  // Converts before it touches the record. False covers a missing value, an unconvertible text and
  // a date out of range as well as an engine failure.
  template <class Field>
  HRESULT write_field(long db, long field, long offset, typename Field::Automation value, VARIANT_BOOL* rtn);
  // Converts the value like write_field but takes no offset, and it never searches for a
  // replacement when the conversion fails.
  template <class Field>
  HRESULT find_field(long db, long field, typename Field::Automation value, VARIANT_BOOL* rtn);

  // Expects a database already found and cleared by act. It reports its own refusals through that
  // database's error.
  bool transfer_record(OpenDatabase& database, long buffer, Transfer direction);

  // Shared by all calls of the object. Handles get their meaning from this list alone.
  OpenDatabaseList open_;
};

}  // namespace kz
