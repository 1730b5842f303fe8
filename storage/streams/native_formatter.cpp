/*
 * Implements the automation methods that read and write typed values through whichever basic
 * stream is currently set. A call checks its arguments, then with_format wraps the stream in a
 * byte adapter and a TypedStreamFormat that last for that one call. Simple values share
 * read_value, while strings and dates are converted on the way. Tables take the same route with a
 * codec on top. The formatter keeps no position of its own, so consecutive calls continue where
 * the stream stands.
 */
#include "storage/streams/native_formatter.h"

#include "module/automation.h"
#include "storage/streams/automation_date.h"
#include "storage/streams/basic_stream_bytes.h"
#include "storage/streams/host_object_slots.h"
#include "storage/streams/host_text.h"
#include "storage/streams/stream_answers.h"
#include "storage/streams/typed_table_codec.h"

namespace kz {

using streams::TypedStreamFormat;

STDMETHODIMP CNativeFormatter::get_basicStream(IBasicStream** result) { return copy_out(stream_, result); }

STDMETHODIMP CNativeFormatter::putref_basicStream(IBasicStream* stream) {
  // The wrappers are built anew for each operation, so the next value already uses the new stream.
  stream_.assign(stream);
  return S_OK;
}

STDMETHODIMP CNativeFormatter::get_TypedStream(ITypedStream** result) {
  // Asks this same object for its other interface. The cast names the base whose QueryInterface is
  // called, and a successful query gives the caller a reference to release.
  return static_cast<IStreamFormatter*>(this)->QueryInterface(IID_ITypedStream, reinterpret_cast<void**>(result));
}

// Every value needs a basic stream to move through.
template <class Operation>
HRESULT CNativeFormatter::with_format(Operation operation) {
  // Without a stream the operation is not run at all.
  if (!stream_) return E_FAIL;
  // The adapter borrows the stream and the format works through the adapter, so neither may be
  // kept by the operation after it returns.
  BasicStreamBytes bytes(stream_.get());
  TypedStreamFormat format(bytes);
  return operation(format);
}

// The value type is deduced from the format's method and the result type from the caller, with a
// cast between them. The result is written on success alone, so a failed read leaves the caller's
// variable unchanged.
template <class Out, class Value>
HRESULT CNativeFormatter::read_value(Out* result, streams::Status (TypedStreamFormat::*read)(Value&)) {
  if (!result) return E_POINTER;
  Value value{};
  HRESULT hr = with_format([&](TypedStreamFormat& format) { return (format.*read)(value); });
  if (SUCCEEDED(hr)) *result = static_cast<Out>(value);
  return hr;
}

STDMETHODIMP CNativeFormatter::ReadBoolean(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  uint8_t flag = 0;
  HRESULT hr = read_value(&flag, &TypedStreamFormat::read_boolean);
  // VARIANT_TRUE is -1, so a plain cast of a flag byte of 1 would not equal it.
  if (SUCCEEDED(hr)) *result = to_bool(flag);
  return hr;
}

STDMETHODIMP CNativeFormatter::WriteBoolean(VARIANT_BOOL value) {
  // VARIANT_TRUE, being -1, reaches the format as 255, and VARIANT_FALSE as 0.
  return with_format([&](TypedStreamFormat& f) { return f.write_boolean(static_cast<uint8_t>(value)); });
}

STDMETHODIMP CNativeFormatter::ReadByte(BYTE* result) { return read_value(result, &TypedStreamFormat::read_byte); }

STDMETHODIMP CNativeFormatter::WriteByte(BYTE value) {
  return with_format([&](TypedStreamFormat& f) { return f.write_byte(value); });
}

STDMETHODIMP CNativeFormatter::ReadInteger(short* result) {
  return read_value(result, &TypedStreamFormat::read_integer);
}

STDMETHODIMP CNativeFormatter::WriteInteger(short value) {
  return with_format([&](TypedStreamFormat& f) { return f.write_integer(value); });
}

STDMETHODIMP CNativeFormatter::ReadLong(long* result) { return read_value(result, &TypedStreamFormat::read_long); }

STDMETHODIMP CNativeFormatter::WriteLong(long value) {
  // A long has 32 bits on Windows, so the cast loses nothing.
  return with_format([&](TypedStreamFormat& f) { return f.write_long(static_cast<int32_t>(value)); });
}

STDMETHODIMP CNativeFormatter::ReadSingle(float* result) { return read_value(result, &TypedStreamFormat::read_single); }

STDMETHODIMP CNativeFormatter::WriteSingle(float value) {
  return with_format([&](TypedStreamFormat& f) { return f.write_single(value); });
}

STDMETHODIMP CNativeFormatter::ReadDouble(double* result) {
  return read_value(result, &TypedStreamFormat::read_double);
}

STDMETHODIMP CNativeFormatter::WriteDouble(double value) {
  return with_format([&](TypedStreamFormat& f) { return f.write_double(value); });
}

STDMETHODIMP CNativeFormatter::ReadCurrency(CURRENCY* result) {
  // Tested here because the member's address is taken before read_value can make its own check.
  if (!result) return E_POINTER;
  return read_value(&result->int64, &TypedStreamFormat::read_currency);
}

STDMETHODIMP CNativeFormatter::WriteCurrency(CURRENCY value) {
  // CURRENCY is an integer scaled by 10000, so 1.5 travels as 15000 with no rounding.
  return with_format([&](TypedStreamFormat& f) { return f.write_currency(value.int64); });
}

STDMETHODIMP CNativeFormatter::ReadString(BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // The result has been cleared by now, so a failed read gives the caller a null BSTR and not a
  // stale pointer.
  streams::StreamText text;
  HRESULT hr = with_format([&](TypedStreamFormat& f) { return f.read_string(text); });
  if (FAILED(hr)) return hr;
  // The stream has already moved past the text at this point; failing to create the string does
  // not move it back.
  return string_result(result,
                       [&](HostString** string) { return host_string_of_text(module()->host(), text, string); });
}

STDMETHODIMP CNativeFormatter::WriteString(BSTR value) {
  HostText string(module(), value);
  // Both conversions finish before the stream is touched, so a failure in either writes nothing.
  if (FAILED(string.status())) return string.status();
  streams::StreamText text;
  HRESULT hr = text_of_host_string(string, text);
  if (FAILED(hr)) return hr;
  return with_format([&](TypedStreamFormat& f) { return f.write_string(text); });
}

STDMETHODIMP CNativeFormatter::ReadDateTime(DATE* result) {
  if (!result) return E_POINTER;
  streams::StreamDateTime value;
  HRESULT hr = with_format([&](TypedStreamFormat& f) { return f.read_date_time(value); });
  // The fields need converting, not casting, which is why this does not go through read_value.
  if (SUCCEEDED(hr)) *result = streams::automation_date_from_date_time(value);
  return hr;
}

STDMETHODIMP CNativeFormatter::WriteDateTime(DATE value) {
  streams::StreamDateTime fields;
  // Dates outside the supported range, and NaN, are refused before a byte is written.
  HRESULT hr = streams::date_time_from_automation_date(value, fields);
  if (FAILED(hr)) return hr;
  return with_format([&](TypedStreamFormat& f) { return f.write_date_time(fields); });
}

// Shared by both table directions, which differ just in the codec call they pass in. The table,
// class and stack arguments are addresses carried as 32-bit longs, and the last two become the
// bases handed to the codec.
template <class Operation>
HRESULT CNativeFormatter::with_table(long pvTableItems, long numTableItems, long pvClass, long pvStack,
                                     Operation operation) {
  // A negative count would turn into a huge one in the cast to uint32_t below.
  if (numTableItems < 0) return E_INVALIDARG;
  const streams::TableBases bases{static_cast<uint8_t*>(address_of(pvClass)),
                                  static_cast<uint8_t*>(address_of(pvStack))};
  const auto* items = static_cast<const uint8_t*>(address_of(pvTableItems));
  // Declared outside the callback so that it outlives the codec that refers to it.
  HostObjectSlots slots(module()->host());
  return with_format([&](TypedStreamFormat& format) {
    // Built inside the callback because the format exists only while with_format runs.
    streams::TypedTableCodec codec(format, slots);
    return operation(codec, items, static_cast<uint32_t>(numTableItems), bases);
  });
}

STDMETHODIMP CNativeFormatter::ReadTable(long pvTableItems, long numTableItems, long pvClass, long pvStack,
                                         long version) {
  // Capturing the version by reference is fine, as the callback runs before this method returns.
  return with_table(pvTableItems, numTableItems, pvClass, pvStack,
                    [&](streams::TypedTableCodec& codec, const uint8_t* items, uint32_t count,
                        streams::TableBases bases) { return codec.read_table(items, count, bases, version); });
}

STDMETHODIMP CNativeFormatter::WriteTable(long pvTableItems, long numTableItems, long pvClass, long pvStack,
                                          long version) {
  return with_table(pvTableItems, numTableItems, pvClass, pvStack,
                    [&](streams::TypedTableCodec& codec, const uint8_t* items, uint32_t count,
                        streams::TableBases bases) { return codec.write_table(items, count, bases, version); });
}

}  // namespace kz
