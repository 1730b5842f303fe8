// The stream classes as a script host uses them: created by name through the module.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/test_host.h"

namespace {

using kztest::Ref;

// Which code a failed read gives depends on the stream: a buffer that runs out gives kEndOfStream,
// while file and OLE streams give kReadError.
constexpr HRESULT kEndOfStream = static_cast<HRESULT>(0x80040406);
constexpr HRESULT kTransferError = static_cast<HRESULT>(0x800403FC);
constexpr HRESULT kReadError = static_cast<HRESULT>(0x800403F2);

// The interfaces take memory addresses as long values, which hold a whole pointer only in a 32-bit
// process.
long address(const void* p) { return static_cast<long>(reinterpret_cast<INT_PTR>(p)); }

class StreamsTest : public kztest::ModuleTest {
 protected:
  // The base SetUp comes first because host_ creates the objects. The typed stream belongs to the
  // formatter and has nothing to read or write until a test hands the formatter a basic stream.
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CPersistenceManager", manager_.put()));
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CNativeFormatter", formatter_.put()));
    ASSERT_HRESULT_SUCCEEDED(formatter_->get_TypedStream(typed_.put()));
  }

  // A new reference, for a Ref to hold.
  IBasicStream* BufferStream(std::vector<uint8_t>& block, VARIANT_BOOL read_only) {
    // The stream works directly on the vector's memory, so the vector must outlive it and must not
    // be resized while it is in use.
    IBasicStream* stream = nullptr;
    EXPECT_HRESULT_SUCCEEDED(
        manager_->CreateStreamFromBuffer(address(block.data()), static_cast<long>(block.size()), read_only, &stream));
    return stream;
  }

  Ref<IPersistenceManager> manager_;
  Ref<IStreamFormatter> formatter_;
  Ref<ITypedStream> typed_;
};

TEST_F(StreamsTest, BufferStreamStopsAtTheEndOfTheBlock) {
  std::vector<uint8_t> block = {1, 2, 3};
  Ref<IBasicStream> stream(BufferStream(block, VARIANT_FALSE));
  ASSERT_HRESULT_SUCCEEDED(formatter_->putref_basicStream(stream.get()));
  long value = 0, position = -1, size = 0;
  // A long needs four bytes and the block has three. The read fails as a whole and the position
  // stays at 0, so the three bytes can still be read below.
  EXPECT_EQ(typed_->ReadLong(&value), kEndOfStream);
  EXPECT_HRESULT_SUCCEEDED(stream->get_Position(&position));
  EXPECT_EQ(position, 0);
  EXPECT_HRESULT_SUCCEEDED(stream->get_Size(&size));
  EXPECT_EQ(size, 3);
  EXPECT_EQ(stream->Seek(4), E_INVALIDARG);
  // The block belongs to the caller and has a fixed size, so the stream cannot grow it.
  EXPECT_EQ(stream->Resize(10), E_FAIL);
  uint8_t out[3] = {};
  EXPECT_EQ(stream->ReadBinary(address(out), 3), S_OK);
  EXPECT_EQ(out[2], 3);
  VARIANT_BOOL at_end = VARIANT_FALSE;
  EXPECT_HRESULT_SUCCEEDED(stream->get_AtEnd(&at_end));
  EXPECT_EQ(at_end, VARIANT_TRUE);
}

TEST_F(StreamsTest, ReadOnlyBufferRefusesWrites) {
  std::vector<uint8_t> block(8);
  Ref<IBasicStream> stream(BufferStream(block, VARIANT_TRUE));
  VARIANT_BOOL can_write = VARIANT_TRUE;
  EXPECT_HRESULT_SUCCEEDED(stream->get_CanWrite(&can_write));
  EXPECT_EQ(can_write, VARIANT_FALSE);
  ASSERT_HRESULT_SUCCEEDED(formatter_->putref_basicStream(stream.get()));
  // The typed write passes on the stream's own refusal, and the block is compared afterwards to
  // show that no byte changed.
  EXPECT_EQ(typed_->WriteLong(1), kTransferError);
  EXPECT_EQ(block, std::vector<uint8_t>(8));
}

TEST_F(StreamsTest, FormatterWithoutStreamFails) {
  long value = 0;
  // No basic stream has been given to the formatter in this test, so typed reads have no source
  // and fail with E_FAIL.
  EXPECT_EQ(typed_->ReadLong(&value), E_FAIL);
  EXPECT_EQ(manager_->CreateStreamFromBuffer(0, 4, VARIANT_FALSE, nullptr), E_POINTER);
}

TEST_F(StreamsTest, ValuesLandInTheBufferBigEndian) {
  std::vector<uint8_t> block(32);
  Ref<IBasicStream> stream(BufferStream(block, VARIANT_FALSE));
  ASSERT_HRESULT_SUCCEEDED(formatter_->putref_basicStream(stream.get()));
  BSTR a = SysAllocString(L"A");
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteLong(1));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteInteger(-2));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteDouble(1.0));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteString(a));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteBoolean(VARIANT_TRUE));
  SysFreeString(a);
  // The double goes out as two longs, low half first, each big-endian: 1.0 is 0x3FF0000000000000,
  // so four zero bytes come before 3F F0 00 00. The string is a long with the length 1 and the top
  // bit set for wide characters, then 00 41 and a two-byte NUL. True is the single byte FF.
  const std::vector<uint8_t> expected = {0, 0, 0,    1, 0xFF, 0xFE, 0, 0,    0, 0, 0x3F, 0xF0,
                                         0, 0, 0x80, 0, 0,    1,    0, 0x41, 0, 0, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + expected.size()), expected);
}

// A temporary file, deleted with its handle.
class TempFile {
 public:
  TempFile() {
    WCHAR folder[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // With 0 as its number, GetTempFileNameW picks an unused name and creates the file.
    // CREATE_ALWAYS then opens that same file empty, and share mode 0 keeps others out while the
    // handle is open.
    GetTempFileNameW(folder, L"kzs", 0, name);
    path_ = name;
    handle_ =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~TempFile() {
    // The handle goes first, since the file was opened without sharing and could not be deleted
    // while it is open. The attributes are reset because a test may have made the file read-only,
    // which would also stop the deletion.
    CloseHandle(handle_);
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path_.c_str());
  }
  HANDLE handle() const { return handle_; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  HANDLE handle_;
};

class FileStreamTest : public StreamsTest {
 protected:
  void SetUp() override {
    StreamsTest::SetUp();
    // A failed CreateFileW shows up here, before the handle is passed on as an address.
    ASSERT_NE(file_.handle(), INVALID_HANDLE_VALUE);
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CWin32Persistence", persistence_.put()));
    ASSERT_HRESULT_SUCCEEDED(persistence_->CreateFileStream(address(file_.handle()), stream_.put()));
    ASSERT_HRESULT_SUCCEEDED(formatter_->putref_basicStream(stream_.get()));
  }
  // Members are destroyed in reverse order, so stream_ drops its reference before file_ closes the
  // handle.
  TempFile file_;
  Ref<IWin32Persistence> persistence_;
  Ref<IBasicStream> stream_;
};

TEST_F(FileStreamTest, EveryTypeRoundTrips) {
  BSTR text = SysAllocString(L"Gr\u00FC\u00DFe \u20AC");
  CURRENCY money;
  money.int64 = -1234567890123;
  const DATE date = 45351.5 + 1.5 / 86400;  // 29 February 2024 12:00:01.500
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteBoolean(VARIANT_TRUE));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteByte(0xA5));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteCurrency(money));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteDateTime(date));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteDouble(-2.5e-300));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteInteger(-32768));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteString(text));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteLong(0x7FFFFFFF));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteSingle(0.15625f));
  long size = 0;
  ASSERT_HRESULT_SUCCEEDED(stream_->get_Size(&size));
  // The terms follow the order of the writes: Boolean, byte, currency, date, double, integer,
  // string, long, single. The string is a four-byte length, then seven characters and a NUL of two
  // bytes each, so 20 bytes; the total is 76.
  EXPECT_EQ(size, 1 + 1 + 8 + 28 + 8 + 2 + (4 + 2 * 8) + 4 + 4);

  // The sizes above leave no room for type marks, so the reads must come in exactly the order of
  // the writes.
  ASSERT_HRESULT_SUCCEEDED(stream_->Seek(0));
  VARIANT_BOOL flag = 0;
  BYTE byte = 0;
  CURRENCY money_back{};
  DATE date_back = 0;
  double dbl = 0;
  short integer = 0;
  BSTR text_back = nullptr;
  long lng = 0;
  float single = 0;
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadBoolean(&flag));
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadByte(&byte));
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadCurrency(&money_back));
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadDateTime(&date_back));
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadDouble(&dbl));
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadInteger(&integer));
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadString(&text_back));
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadLong(&lng));
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadSingle(&single));
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(byte, 0xA5);
  EXPECT_EQ(money_back.int64, money.int64);
  EXPECT_DOUBLE_EQ(date_back, date);
  EXPECT_EQ(dbl, -2.5e-300);
  EXPECT_EQ(integer, -32768);
  EXPECT_STREQ(text_back, text);
  EXPECT_EQ(lng, 0x7FFFFFFF);
  EXPECT_EQ(single, 0.15625f);
  VARIANT_BOOL at_end = VARIANT_FALSE;
  EXPECT_HRESULT_SUCCEEDED(stream_->get_AtEnd(&at_end));
  EXPECT_EQ(at_end, VARIANT_TRUE);
  // All bytes have been used up, so one more read fails; a file reports this as a read error.
  EXPECT_EQ(typed_->ReadByte(&byte), kReadError);
  SysFreeString(text);
  SysFreeString(text_back);
}

TEST_F(FileStreamTest, ReadOnlyFileGivesAReadOnlyStream) {
  // The handle was opened for writing before this attribute was set, so a stream that cannot write
  // must have looked at the file's attributes and not at the handle's access.
  ASSERT_TRUE(SetFileAttributesW(file_.path().c_str(), FILE_ATTRIBUTE_READONLY));
  Ref<IBasicStream> stream;
  ASSERT_HRESULT_SUCCEEDED(persistence_->CreateFileStream(address(file_.handle()), stream.put()));
  VARIANT_BOOL can_write = VARIANT_TRUE;
  EXPECT_HRESULT_SUCCEEDED(stream->get_CanWrite(&can_write));
  EXPECT_EQ(can_write, VARIANT_FALSE);
  const uint8_t byte = 1;
  EXPECT_EQ(stream->WriteBinary(address(&byte), 1), kTransferError);
  EXPECT_EQ(persistence_->CreateFileStream(address(INVALID_HANDLE_VALUE), stream.put()), E_INVALIDARG);
  EXPECT_EQ(persistence_->CreateFileStream(address(file_.handle()), nullptr), E_POINTER);
}

TEST_F(StreamsTest, TableStringsTravelAsHostStrings) {
  // One narrow string at offset 0 and a long at offset 8 of the class memory.
  const uint8_t items[] = {TST_CLASS_ISTRING, 0, 0, 0, TST_LOCAL_LONG, 0, 8, 0};
  HostString* saved = nullptr;
  ASSERT_HRESULT_SUCCEEDED(host_.runtime()->CreateStringA("kept", &saved));
  struct {
    HostString* text;
    long pad;
    long number;
  } class_memory = {saved, 0, 0}, local_memory = {nullptr, 0, 77};
  std::vector<uint8_t> block(64);
  Ref<IBasicStream> stream(BufferStream(block, VARIANT_FALSE));
  ASSERT_HRESULT_SUCCEEDED(formatter_->putref_basicStream(stream.get()));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteTable(address(items), 2, address(&class_memory), address(&local_memory), 4));
  // After a first long of 4 comes the string: its length 4 with the top bit clear for narrow
  // characters, four letters and a one-byte NUL. The long 77 closes the 17 bytes.
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 17),
            (std::vector<uint8_t>{0, 0, 0, 4, 0, 0, 0, 4, 'k', 'e', 'p', 't', 0, 0, 0, 0, 77}));

  ASSERT_HRESULT_SUCCEEDED(stream->Seek(0));
  HostString* old = nullptr;
  // Puts a different string in the slot and clears the number, so that "kept" and 77 below can
  // come only from the stream.
  ASSERT_HRESULT_SUCCEEDED(host_.runtime()->CreateStringA("old", &old));
  class_memory = {old, 0, 0};
  local_memory = {nullptr, 0, 0};
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadTable(address(items), 2, address(&class_memory), address(&local_memory), 4));
  EXPECT_EQ(local_memory.number, 77);
  ASSERT_NE(class_memory.text, nullptr);
  const void* chars = nullptr;
  // Starts as TRUE so that GetChars has to report the narrow form itself.
  BOOL wide = TRUE;
  ASSERT_HRESULT_SUCCEEDED(class_memory.text->GetChars(&chars, &wide));
  EXPECT_FALSE(wide);
  EXPECT_EQ(std::string(static_cast<const char*>(chars), class_memory.text->Length()), "kept");
  class_memory.text->Release();
  saved->Release();
}

TEST_F(StreamsTest, AdaptorStreamCarriesValuesThroughAnOleStream) {
  Ref<IWin32Persistence> persistence;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CWin32Persistence", persistence.put()));
  Ref<IStream> memory;
  // TRUE makes the OLE stream free its memory when the last reference goes.
  ASSERT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put()));
  Ref<IBasicStream> stream;
  ASSERT_HRESULT_SUCCEEDED(persistence->CreateAdaptorStream(memory.get(), 0, stream.put()));
  ASSERT_HRESULT_SUCCEEDED(formatter_->putref_basicStream(stream.get()));
  ASSERT_HRESULT_SUCCEEDED(typed_->WriteLong(-5));
  ASSERT_HRESULT_SUCCEEDED(stream->Seek(0));
  long value = 0;
  ASSERT_HRESULT_SUCCEEDED(typed_->ReadLong(&value));
  EXPECT_EQ(value, -5);
  // The OLE stream holds just the one long, so a second read fails with the same code as at the
  // end of a file, not the one a buffer stream gives.
  EXPECT_EQ(typed_->ReadLong(&value), kReadError);

  Ref<IBasicStream> read_only;
  // The second argument decides on writing: the stream made with 0 took the long above, while this
  // one over the same memory refuses a byte.
  ASSERT_HRESULT_SUCCEEDED(persistence->CreateAdaptorStream(memory.get(), 0xFF, read_only.put()));
  const uint8_t byte = 1;
  EXPECT_EQ(read_only->WriteBinary(address(&byte), 1), kTransferError);
  // The formatter is a valid object but offers no IStream, so it cannot be adapted.
  EXPECT_EQ(persistence->CreateAdaptorStream(formatter_.get(), 0, read_only.put()), E_NOINTERFACE);
}

}  // namespace
