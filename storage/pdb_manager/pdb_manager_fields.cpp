// Typed field access, finding by field value and record buffers of CPDBManager.
#include <string>

#include "storage/pdb_manager/automation_fields.h"
#include "storage/pdb_manager/buffer_member_converter.h"
#include "storage/pdb_manager/pdb_manager.h"

namespace kz {

namespace {

// GetFieldAsLong for field 2 reaches get_field as field 2 and offset -1.
constexpr long kByNumber = -1;  // the offset argument of reads and writes by field number
// GetFieldByOffsetAsLong at offset 8 arrives as field -1 and offset 8. Both constants are -1, so
// their position in the call decides the meaning and must not be swapped.
constexpr long kByOffset = -1;  // the field argument of reads and writes by offset

// A Windows long has 32 bits. Going through INT_PTR widens it with its sign before it becomes a
// pointer: in a 64-bit process a negative long gives an address with all upper bits set, in a
// 32-bit process the bits stay the same.
void* buffer_address(long buffer) { return reinterpret_cast<void*>(static_cast<INT_PTR>(buffer)); }

}  // namespace

// A failed read answers the type's zero (an empty string for strings).
template <class Field>
HRESULT CPDBManager::get_field(long db, long field, long offset, typename Field::Automation* result) {
  // The result is cleared right after this test, so it holds a defined value even if the
  // conversion at the end fails.
  if (!result) return E_POINTER;
  *result = typename Field::Automation();
  OpenDatabase* found = database(db);
  pdb::FieldValue value;
  // The type is set before the engine call because the value goes in as well as out: it tells the
  // engine what kind of value is wanted.
  value.type = Field::kValueType;
  // Without a database the && skips the engine, and the case continues as an ordinary failed read.
  bool read = found && found->cursor().get_field(field, offset, value);
  // The whole value is replaced, so nothing that a failed read may have left in it can reach the
  // caller.
  if (!read) value = pdb::FieldValue{Field::kValueType, 0, 0, std::string()};
  // Failed reads pass through the same conversion, which gives strings a proper empty result. Its
  // HRESULT is the result of the call. With no database to ask for an encoding, the code page
  // stands in.
  return Field::outgoing(value, found ? found->encoding() : TextEncoding::AnsiCodePage, result);
}

// The zero date writes nothing; a date beyond the format writes 0 and is reported.
template <class Field>
HRESULT CPDBManager::write_field(long db, long field, long offset, typename Field::Automation value,
                                 VARIANT_BOOL* rtn) {
  return act(db, rtn, [&](OpenDatabase& found) {
    // The conversion is finished before the engine is called, so a value that cannot be converted
    // leaves the record as it was.
    IncomingValue incoming = Field::incoming(value, found.encoding());
    switch (incoming.kind) {
      case IncomingKind::Value: return found.cursor().write_field(field, offset, incoming.value);
      // Answers False without setting an error. The lookup cleared the manager's error before, so
      // the caller can tell this from a failed conversion.
      case IncomingKind::NoValue: return false;
      case IncomingKind::DateOutOfRange:
        // The date error is set only after a successful write, so it does not cover up the reason
        // why the engine refused one. The caller gets False either way, although the field may
        // have changed.
        if (found.cursor().write_field(field, offset, incoming.value)) found.set_error(KZ_PDB_ERR_DATE_OUT_OF_RANGE);
        return false;
      // Leaves the switch for the conversion error below. Every other kind has returned by then.
      case IncomingKind::Unconvertible: break;
    }
    found.set_error(KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
    return false;
  });
}

// Follows write_field step by step but ends in a search. As there, the database's own encoding
// decides how text is compared with stored bytes.
template <class Field>
HRESULT CPDBManager::find_field(long db, long field, typename Field::Automation value, VARIANT_BOOL* rtn) {
  return act(db, rtn, [&](OpenDatabase& found) {
    IncomingValue incoming = Field::incoming(value, found.encoding());
    switch (incoming.kind) {
      case IncomingKind::Value: return found.cursor().find_record_by_field(field, incoming.value);
      // There is no stored form to look for, so the engine is not asked and no error is set.
      case IncomingKind::NoValue: return false;
      // Unlike a write, no 0 takes the place of the date here: a search for it could find a record
      // that the caller did not ask for.
      case IncomingKind::DateOutOfRange: found.set_error(KZ_PDB_ERR_DATE_OUT_OF_RANGE); return false;
      case IncomingKind::Unconvertible: break;
    }
    found.set_error(KZ_PDB_ERR_COULD_NOT_CONVERT_STRING);
    return false;
  });
}

// --- Fields by number -------------------------------------------------------

STDMETHODIMP CPDBManager::GetFieldAsBoolean(long db, long fieldNum, VARIANT_BOOL* Var) {
  // Each wrapper chooses a Field class and one addressing form and leaves the rest to get_field. A
  // failed read gives VARIANT_FALSE here, the same as a stored False.
  return get_field<BooleanField>(db, fieldNum, kByNumber, Var);
}
STDMETHODIMP CPDBManager::GetFieldAsByte(long db, long fieldNum, BYTE* Var) {
  return get_field<ByteField>(db, fieldNum, kByNumber, Var);
}
STDMETHODIMP CPDBManager::GetFieldAsInteger(long db, long fieldNum, short* Var) {
  // An automation Integer is a 16-bit short, and LongField serves the 32-bit type. The class must
  // fit the pointer, since the template takes the result type from it.
  return get_field<IntegerNumberField>(db, fieldNum, kByNumber, Var);
}
STDMETHODIMP CPDBManager::GetFieldAsLong(long db, long fieldNum, long* Var) {
  return get_field<LongField>(db, fieldNum, kByNumber, Var);
}
STDMETHODIMP CPDBManager::GetFieldAsString(long db, long fieldNum, BSTR* Var) {
  // The caller owns the returned string and frees it. Unlike GetCategoryName, this overwrites the
  // old pointer without freeing it, as is usual for a pure out parameter.
  return get_field<StringField>(db, fieldNum, kByNumber, Var);
}
STDMETHODIMP CPDBManager::GetFieldAsDate(long db, long fieldNum, DATE* Var) {
  return get_field<DateField>(db, fieldNum, kByNumber, Var);
}
STDMETHODIMP CPDBManager::GetFieldAsSingle(long db, long fieldNum, float* Var) {
  return get_field<SingleField>(db, fieldNum, kByNumber, Var);
}
STDMETHODIMP CPDBManager::GetFieldAsDouble(long db, long fieldNum, double* Var) {
  return get_field<DoubleField>(db, fieldNum, kByNumber, Var);
}
STDMETHODIMP CPDBManager::GetFieldAsCurrency(long db, long fieldNum, CURRENCY* Var) {
  // CURRENCY is a union around a 64-bit integer counting ten-thousandths, so 1.5 is held as 15000.
  // Value initialisation in get_field makes it 0.
  return get_field<CurrencyField>(db, fieldNum, kByNumber, Var);
}

STDMETHODIMP CPDBManager::WriteFieldAsBoolean(long db, long fieldNum, VARIANT_BOOL Var, VARIANT_BOOL* rtn) {
  // Var and rtn have related types but different jobs: Var is what gets stored, rtn tells whether
  // it was.
  return write_field<BooleanField>(db, fieldNum, kByNumber, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldAsByte(long db, long fieldNum, BYTE Var, VARIANT_BOOL* rtn) {
  return write_field<ByteField>(db, fieldNum, kByNumber, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldAsInteger(long db, long fieldNum, short Var, VARIANT_BOOL* rtn) {
  return write_field<IntegerNumberField>(db, fieldNum, kByNumber, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldAsLong(long db, long fieldNum, long Var, VARIANT_BOOL* rtn) {
  return write_field<LongField>(db, fieldNum, kByNumber, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldAsString(long db, long fieldNum, BSTR Var, VARIANT_BOOL* rtn) {
  // A character without a byte in the database's encoding stops the write altogether; no shortened
  // or altered text is stored.
  return write_field<StringField>(db, fieldNum, kByNumber, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldAsDate(long db, long fieldNum, DATE Var, VARIANT_BOOL* rtn) {
  // False alone does not show whether the field was changed: the zero date leaves it alone, a date
  // beyond the format sets it to 0. GetLastError tells them apart.
  return write_field<DateField>(db, fieldNum, kByNumber, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldAsSingle(long db, long fieldNum, float Var, VARIANT_BOOL* rtn) {
  return write_field<SingleField>(db, fieldNum, kByNumber, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldAsDouble(long db, long fieldNum, double Var, VARIANT_BOOL* rtn) {
  return write_field<DoubleField>(db, fieldNum, kByNumber, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldAsCurrency(long db, long fieldNum, CURRENCY Var, VARIANT_BOOL* rtn) {
  return write_field<CurrencyField>(db, fieldNum, kByNumber, Var, rtn);
}

// --- Fields by offset -------------------------------------------------------

STDMETHODIMP CPDBManager::GetFieldByOffsetAsBoolean(long db, long offset, VARIANT_BOOL* Var) {
  // From here on the offset takes the caller's number and the field is the constant. Failure
  // handling is the same as for reads by number.
  return get_field<BooleanField>(db, kByOffset, offset, Var);
}
STDMETHODIMP CPDBManager::GetFieldByOffsetAsByte(long db, long offset, BYTE* Var) {
  return get_field<ByteField>(db, kByOffset, offset, Var);
}
STDMETHODIMP CPDBManager::GetFieldByOffsetAsInteger(long db, long offset, short* Var) {
  return get_field<IntegerNumberField>(db, kByOffset, offset, Var);
}
STDMETHODIMP CPDBManager::GetFieldByOffsetAsLong(long db, long offset, long* Var) {
  return get_field<LongField>(db, kByOffset, offset, Var);
}
STDMETHODIMP CPDBManager::GetFieldByOffsetAsString(long db, long offset, BSTR* Var) {
  // The encoding of the database applies here as well, and the new string belongs to the caller.
  return get_field<StringField>(db, kByOffset, offset, Var);
}
STDMETHODIMP CPDBManager::GetFieldByOffsetAsDate(long db, long offset, DATE* Var) {
  return get_field<DateField>(db, kByOffset, offset, Var);
}
STDMETHODIMP CPDBManager::GetFieldByOffsetAsSingle(long db, long offset, float* Var) {
  return get_field<SingleField>(db, kByOffset, offset, Var);
}
STDMETHODIMP CPDBManager::GetFieldByOffsetAsDouble(long db, long offset, double* Var) {
  return get_field<DoubleField>(db, kByOffset, offset, Var);
}
STDMETHODIMP CPDBManager::GetFieldByOffsetAsCurrency(long db, long offset, CURRENCY* Var) {
  return get_field<CurrencyField>(db, kByOffset, offset, Var);
}

STDMETHODIMP CPDBManager::WriteFieldByOffsetAsBoolean(long db, long offset, VARIANT_BOOL Var, VARIANT_BOOL* rtn) {
  // Conversion and error rules are those of the writes by number, because both go through
  // write_field. A change there affects both groups.
  return write_field<BooleanField>(db, kByOffset, offset, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldByOffsetAsByte(long db, long offset, BYTE Var, VARIANT_BOOL* rtn) {
  return write_field<ByteField>(db, kByOffset, offset, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldByOffsetAsInteger(long db, long offset, short Var, VARIANT_BOOL* rtn) {
  return write_field<IntegerNumberField>(db, kByOffset, offset, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldByOffsetAsLong(long db, long offset, long Var, VARIANT_BOOL* rtn) {
  return write_field<LongField>(db, kByOffset, offset, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldByOffsetAsString(long db, long offset, BSTR Var, VARIANT_BOOL* rtn) {
  return write_field<StringField>(db, kByOffset, offset, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldByOffsetAsDate(long db, long offset, DATE Var, VARIANT_BOOL* rtn) {
  // The date rules hold here too: a date out of range writes 0 at this offset and answers False.
  return write_field<DateField>(db, kByOffset, offset, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldByOffsetAsSingle(long db, long offset, float Var, VARIANT_BOOL* rtn) {
  return write_field<SingleField>(db, kByOffset, offset, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldByOffsetAsDouble(long db, long offset, double Var, VARIANT_BOOL* rtn) {
  return write_field<DoubleField>(db, kByOffset, offset, Var, rtn);
}
STDMETHODIMP CPDBManager::WriteFieldByOffsetAsCurrency(long db, long offset, CURRENCY Var, VARIANT_BOOL* rtn) {
  return write_field<CurrencyField>(db, kByOffset, offset, Var, rtn);
}

// --- Finding ----------------------------------------------------------------

STDMETHODIMP CPDBManager::FindRecordByFieldAsBoolean(long db, long fieldNum, VARIANT_BOOL Var, VARIANT_BOOL* rtn) {
  // False means not found, but also an unknown handle or a value that could not be used.
  // GetLastError separates the last two from a plain miss, except for the zero date.
  return find_field<BooleanField>(db, fieldNum, Var, rtn);
}
STDMETHODIMP CPDBManager::FindRecordByFieldAsByte(long db, long fieldNum, BYTE Var, VARIANT_BOOL* rtn) {
  return find_field<ByteField>(db, fieldNum, Var, rtn);
}
STDMETHODIMP CPDBManager::FindRecordByFieldAsInteger(long db, long fieldNum, short Var, VARIANT_BOOL* rtn) {
  return find_field<IntegerNumberField>(db, fieldNum, Var, rtn);
}
STDMETHODIMP CPDBManager::FindRecordByFieldAsLong(long db, long fieldNum, long Var, VARIANT_BOOL* rtn) {
  return find_field<LongField>(db, fieldNum, Var, rtn);
}
STDMETHODIMP CPDBManager::FindRecordByFieldAsString(long db, long fieldNum, BSTR Var, VARIANT_BOOL* rtn) {
  // The text is converted first. If a character has no byte, the search does not start and the
  // conversion error is set.
  return find_field<StringField>(db, fieldNum, Var, rtn);
}
STDMETHODIMP CPDBManager::FindRecordByFieldAsDate(long db, long fieldNum, DATE Var, VARIANT_BOOL* rtn) {
  return find_field<DateField>(db, fieldNum, Var, rtn);
}
STDMETHODIMP CPDBManager::FindRecordByFieldAsSingle(long db, long fieldNum, float Var, VARIANT_BOOL* rtn) {
  return find_field<SingleField>(db, fieldNum, Var, rtn);
}
STDMETHODIMP CPDBManager::FindRecordByFieldAsDouble(long db, long fieldNum, double Var, VARIANT_BOOL* rtn) {
  return find_field<DoubleField>(db, fieldNum, Var, rtn);
}
STDMETHODIMP CPDBManager::FindRecordByFieldAsCurrency(long db, long fieldNum, CURRENCY Var, VARIANT_BOOL* rtn) {
  // The amount is converted by the same CurrencyField as in a write, so a search looks for the
  // form in which a write stores it.
  return find_field<CurrencyField>(db, fieldNum, Var, rtn);
}

// --- Record buffers ---------------------------------------------------------

// The layout is decided on every call: the application's run-time may load late.
bool CPDBManager::transfer_record(OpenDatabase& found, long buffer, Transfer direction) {
  // Zero is the only address that can be recognised as wrong here. Any other number is used as it
  // is, so the caller must pass memory that fits the record.
  if (!buffer) {
    found.set_error(KZ_PDB_ERR_INVALID_PARAM);
    return false;
  }
  // Made anew for each transfer, so a refusal noted in an earlier call cannot affect this one.
  BufferMemberConverter converter(module()->host(), found.encoding());
  pdb::TableCursor& cursor = found.cursor();
  // The cursor only borrows the converter, which lives on this call's stack. It has to be in place
  // before the record is read or written.
  cursor.set_buffer_converter(&converter);
  pdb::BufferLayout layout = current_buffer_layout();
  bool done = direction == Transfer::Read ? cursor.read_record(buffer_address(buffer), layout)
                                          : cursor.write_record(buffer_address(buffer), layout);
  // The cursor outlives this call. Without the reset it would keep a pointer to a destroyed
  // converter.
  cursor.set_buffer_converter(nullptr);
  // A refusal is an error code, and 0 means none. It is reported after the transfer, when all
  // members have been handled.
  if (converter.refusal() != 0) found.set_error(converter.refusal());
  // Both conditions are needed: the engine may finish the record although the converter refused a
  // member, and this must still answer False.
  return done && converter.refusal() == 0;
}

STDMETHODIMP CPDBManager::ReadRecord(long db, long buffer, VARIANT_BOOL* rtn) {
  // The capture by reference holds because act runs the operation before it returns.
  return act(db, rtn, [&](OpenDatabase& found) { return transfer_record(found, buffer, Transfer::Read); });
}

STDMETHODIMP CPDBManager::WriteRecord(long db, long buffer, VARIANT_BOOL* rtn) {
  return act(db, rtn, [&](OpenDatabase& found) { return transfer_record(found, buffer, Transfer::Write); });
}

STDMETHODIMP CPDBManager::BulkRead(long db, long recordCount, long buffer, long* rtn) {
  // act cannot be used here because the result is a count, so the null test, the zero result and
  // the lookup are written out.
  if (!rtn) return E_POINTER;
  *rtn = 0;
  OpenDatabase* found = database(db);
  if (!found) return S_OK;
  if (!buffer) {
    // The call itself succeeds with a count of 0. The reason is left for GetLastError, as in
    // transfer_record.
    found->set_error(KZ_PDB_ERR_INVALID_PARAM);
    return S_OK;
  }
  // One converter serves all records of the call, set up with the encoding of this database.
  BufferMemberConverter converter(module()->host(), found->encoding());
  // Lent to the cursor for the bulk read only. The record count is passed on as it came, so its
  // limits are the engine's matter.
  found->cursor().set_buffer_converter(&converter);
  *rtn = found->cursor().bulk_read(recordCount, buffer_address(buffer), current_buffer_layout());
  // Must follow the read and come before the return, because the converter is destroyed when the
  // method ends while the cursor stays in the list.
  found->cursor().set_buffer_converter(nullptr);
  return S_OK;
}

}  // namespace kz
