// The bytes that binary and text files read and write, and their size and position.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>

#include "tests/storage/files/file_test_fixture.h"

namespace {

using filetest::file_bytes;
using filetest::FileManagerTest;
using filetest::take;
using filetest::Text;
using filetest::write_bytes;
using kztest::Ref;
using Bytes = std::vector<unsigned char>;

// One value of each type is written, the raw bytes are compared, and the same values are read back
// through the read-only interface. The writer lives in its own block so that it is gone before the
// bytes are read, because a writable open shares the file with nobody.
TEST_F(FileManagerTest, BinaryValuesAreLittleEndianInTheirOwnSizes) {
  const std::wstring path = in_scratch(L"values.bin");
  {
    Ref<IFileBinaryWritable> file;
    ASSERT_EQ(files_->OpenAsBinary(Text(path), kzFileModeCreate, file.put()), S_OK);
    CURRENCY money;
    // All eight bytes differ, so a swapped or dropped byte would show in the comparison.
    money.int64 = 0x0102030405060708LL;
    EXPECT_EQ(file->WriteAsByte(0xAB), S_OK);
    EXPECT_EQ(file->WriteAsInteger(-2), S_OK);
    EXPECT_EQ(file->WriteAsLong(1), S_OK);
    EXPECT_EQ(file->WriteAsSingle(1.0f), S_OK);
    EXPECT_EQ(file->WriteAsDouble(1.0), S_OK);
    EXPECT_EQ(file->WriteAsCurrency(money), S_OK);
  }
  // The sizes are 1, 2, 4, 4, 8 and 8, which makes 27 bytes with no padding between them. The
  // short -2 is 0xFFFE and is stored as FE FF, 1.0f is 0x3F800000, and 1.0 is 0x3FF0000000000000.
  const Bytes expected = {0xAB, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0xF0, 0x3F, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(file_bytes(path), expected);

  Ref<IFileBinaryReadable> file;
  ASSERT_EQ(files_->OpenReadOnlyAsBinary(Text(path), file.put()), S_OK);
  // The file holds no type tags, so the reads must follow the order of the writes; each one moves
  // the position by the size of its type.
  BYTE b = 0;
  short i = 0;
  long l = 0;
  float f = 0;
  double d = 0;
  CURRENCY c = {};
  EXPECT_EQ(file->ReadAsByte(&b), S_OK);
  EXPECT_EQ(file->ReadAsInteger(&i), S_OK);
  EXPECT_EQ(file->ReadAsLong(&l), S_OK);
  EXPECT_EQ(file->ReadAsSingle(&f), S_OK);
  EXPECT_EQ(file->ReadAsDouble(&d), S_OK);
  EXPECT_EQ(file->ReadAsCurrency(&c), S_OK);
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(c.int64, 0x0102030405060708LL);
  EXPECT_EQ(file->ReadAsByte(&b), E_FAIL) << "nothing is left";
}

// A long needs four bytes and the file has three. The failed read must leave the position at 0, so
// the short that follows takes bytes 1 and 2 and gives 0x0201 rather than a value from further on.
TEST_F(FileManagerTest, AShortReadFailsAndConsumesNothing) {
  write_bytes(in_scratch(L"three.bin"), {1, 2, 3});
  Ref<IFileBinaryReadable> file;
  ASSERT_EQ(files_->OpenReadOnlyAsBinary(Text(L"three.bin"), file.put()), S_OK);
  long value = 99;
  EXPECT_EQ(file->ReadAsLong(&value), E_FAIL);
  long position = -1;
  EXPECT_EQ(file->get_Position(&position), S_OK);
  EXPECT_EQ(position, 0);
  short twoBytes = 0;
  EXPECT_EQ(file->ReadAsInteger(&twoBytes), S_OK);
  EXPECT_EQ(twoBytes, 0x0201);
}

// Because -1 stands for the end, a byte has to be widened without its sign: 0xC8 must come back as
// 200, not -56, and a byte 0xFF would otherwise look like the end.
TEST_F(FileManagerTest, PeekCharLooksWithoutMovingAndGivesMinusOneAtTheEnd) {
  write_bytes(in_scratch(L"one.bin"), {0xC8});
  Ref<IFileBinaryReadable> file;
  ASSERT_EQ(files_->OpenReadOnlyAsBinary(Text(L"one.bin"), file.put()), S_OK);
  short peeked = 0;
  EXPECT_EQ(file->PeekChar(&peeked), S_OK);
  EXPECT_EQ(peeked, 0xC8) << "bytes above 127 are not negative";
  long position = -1;
  file->get_Position(&position);
  EXPECT_EQ(position, 0);
  // The file has one byte, so this puts the position at 1, where there is nothing to peek at. That
  // is still S_OK; only the value tells.
  ASSERT_EQ(file->Seek(0, kzFileSeekEnd), S_OK);
  EXPECT_EQ(file->PeekChar(&peeked), S_OK);
  EXPECT_EQ(peeked, -1);
}

// The count goes both ways: the caller puts in how many bytes it wants and gets back how many were
// read. It therefore has to be set again before each call, as a previous call may have lowered it.
TEST_F(FileManagerTest, ReadBufferGivesTheCountReadBack) {
  write_bytes(in_scratch(L"four.bin"), {1, 2, 3, 4});
  Ref<IFileBinaryReadable> file;
  ASSERT_EQ(files_->OpenReadOnlyAsBinary(Text(L"four.bin"), file.put()), S_OK);
  unsigned char buffer[10] = {};
  // The interface takes the buffer's address as a long, which holds a pointer whole only where
  // pointers are 32 bits wide.
  long address = static_cast<long>(reinterpret_cast<INT_PTR>(buffer));
  long count = 0;
  // A request for no bytes gives S_FALSE, the same answer as a read at the end.
  EXPECT_EQ(file->ReadBuffer(address, &count), S_FALSE);
  EXPECT_EQ(count, 0);
  // Ten are asked for and four are there: a partial read is a success with count 4, unlike the
  // typed reads, which fail when their bytes are not all there.
  count = 10;
  EXPECT_EQ(file->ReadBuffer(address, &count), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(std::memcmp(buffer, "\1\2\3\4", 4), 0);
  count = 10;
  EXPECT_EQ(file->ReadBuffer(address, &count), S_FALSE) << "at the end nothing is read";
  EXPECT_EQ(count, 0);
  // The count is a valid 1 here, so the null address alone is what gets refused.
  count = 1;
  EXPECT_EQ(file->ReadBuffer(0, &count), E_POINTER);
  count = -1;
  EXPECT_EQ(file->ReadBuffer(address, &count), E_INVALIDARG);
}

TEST_F(FileManagerTest, SetSizeCutsOrExtendsAndReturnsToTheStart) {
  Ref<IFileBinaryWritable> file;
  ASSERT_EQ(files_->OpenAsBinary(Text(L"sized.bin"), kzFileModeCreate, file.put()), S_OK);
  // Parentheses matter here: they make sixty bytes of value 7, while braces would make the two
  // bytes 60 and 7.
  Bytes sixty(60, 7);
  ASSERT_EQ(file->WriteBuffer(static_cast<long>(reinterpret_cast<INT_PTR>(sixty.data())), 60), S_OK);
  // The first size cuts 60 bytes to 10 and the second extends those 10 to 100.
  for (long newSize : {10L, 100L}) {
    // In the second round the file is only 10 bytes long, so this also shows that a position past
    // the end is accepted. Starting from 50 makes the return to 0 visible.
    ASSERT_EQ(file->put_Position(50), S_OK);
    EXPECT_EQ(file->SetSize(newSize), S_OK);
    long position = -1;
    long size = -1;
    file->get_Position(&position);
    file->get_Size(&size);
    EXPECT_EQ(position, 0) << newSize;
    EXPECT_EQ(size, newSize);
  }
  // Failing seeks and size changes answer E_FAIL and leave the file as it was.
  ASSERT_EQ(file->put_Position(3), S_OK);
  EXPECT_EQ(file->SetSize(-1), E_FAIL);
  EXPECT_EQ(file->put_Position(-1), E_FAIL);
  EXPECT_EQ(file->Seek(-5, kzFileSeekBegin), E_FAIL);
  long position = -1;
  long size = -1;
  file->get_Position(&position);
  file->get_Size(&size);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(size, 100);
  // An unknown origin is a bad argument and gives E_INVALIDARG, whereas a known origin with an
  // unreachable target gives E_FAIL.
  EXPECT_EQ(file->Seek(0, static_cast<KZFileSeekOriginConstants>(3)), E_INVALIDARG);
}

TEST_F(FileManagerTest, CreateEmptiesAnExistingFileAndOpenKeepsIt) {
  const std::wstring path = in_scratch(L"kept.bin");
  write_bytes(path, {1, 2, 3});
  // The order matters: opening must come first and find the three bytes, since creating then
  // empties the same file.
  const std::pair<KZFileModeConstants, long> cases[] = {{kzFileModeOpen, 3}, {kzFileModeCreate, 0}};
  for (const auto& [mode, size] : cases) {
    // Declared inside the loop so that each writer is gone before the next open, which its
    // exclusive access would otherwise make fail.
    Ref<IFileBinaryWritable> file;
    ASSERT_EQ(files_->OpenAsBinary(Text(path), mode, file.put()), S_OK);
    long actual = -1;
    file->get_Size(&actual);
    EXPECT_EQ(actual, size) << mode;
  }
}

TEST_F(FileManagerTest, ReadOnlyOpensShareReadingAndWritableOpensShareNothing) {
  write_bytes(in_scratch(L"shared.bin"), {1});
  // Both readers stay open until the test ends, so the writable open below meets a file in use and
  // must fail instead of sharing it.
  Ref<IFileBinaryReadable> first;
  Ref<IFileBinaryReadable> second;
  ASSERT_EQ(files_->OpenReadOnlyAsBinary(Text(L"shared.bin"), first.put()), S_OK);
  EXPECT_EQ(files_->OpenReadOnlyAsBinary(Text(L"shared.bin"), second.put()), S_OK);
  Ref<IFileBinaryWritable> writer;
  EXPECT_EQ(files_->OpenAsBinary(Text(L"shared.bin"), kzFileModeOpen, writer.put()), E_FAIL);
}

// a CR LF b CR c LF d, in 8-bit text, UTF-16 with either byte order mark and UTF-16 without one.
struct Encoding {
  const char* name;
  // Chooses which pair of interfaces reads the bytes, the UTF-16 one or the 8-bit one.
  bool unicode;
  Bytes bytes;
};

// Widens each character with a zero byte, so it is right for plain ASCII text only. 'a' becomes 61
// 00, or 00 61 when bigEndian is set, and the mark, if wanted, goes in front in the same order.
Bytes utf16(const char* text, bool bigEndian, bool mark) {
  Bytes bytes;
  if (mark) bytes = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
  for (const char* c = text; *c; ++c) {
    Bytes unit = bigEndian ? Bytes{0, static_cast<unsigned char>(*c)} : Bytes{static_cast<unsigned char>(*c), 0};
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  }
  return bytes;
}

// An array rather than a pointer, so that sizeof gives 9 and taking off 1 for the closing null
// leaves the 8 characters.
const char kMixedLines[] = "a\r\nb\rc\nd";

// Four lines, then the position, which must stand at the end.
template <class TextFile>
std::vector<std::wstring> read_lines(TextFile* file, long* position) {
  std::vector<std::wstring> lines;
  // The count is fixed because ReadLine still answers S_OK with an empty string at the end, so its
  // result could not stop the loop. A failure gives a shorter list, which the caller's comparison
  // catches.
  for (int i = 0; i < 4; ++i) {
    BSTR line = nullptr;
    if (file->ReadLine(&line) != S_OK) break;
    lines.push_back(take(line));
  }
  file->get_Position(position);
  return lines;
}

// The same text goes through four encodings, and each must give the same four lines. CR LF has to
// count as one line end, or an empty line would appear between "a" and "b".
TEST_F(FileManagerTest, LinesEndAtCrLfLoneCrOrLoneLfInBothWidths) {
  const Encoding encodings[] = {
      {"8-bit", false, Bytes(kMixedLines, kMixedLines + sizeof(kMixedLines) - 1)},
      {"UTF-16 FF FE", true, utf16(kMixedLines, false, true)},
      {"UTF-16 FE FF", true, utf16(kMixedLines, true, true)},
      {"UTF-16 without mark", true, utf16(kMixedLines, false, false)},
  };
  const std::vector<std::wstring> expected = {L"a", L"b", L"c", L"d"};
  for (const Encoding& encoding : encodings) {
    SCOPED_TRACE(encoding.name);
    write_bytes(in_scratch(L"lines.txt"), encoding.bytes);
    std::vector<std::wstring> lines;
    long position = -1;
    if (encoding.unicode) {
      Ref<IFileTextUnicodeReadable> file;
      ASSERT_EQ(files_->OpenReadOnlyAsTextUnicode(Text(L"lines.txt"), file.put()), S_OK);
      lines = read_lines(file.get(), &position);
    } else {
      Ref<IFileTextReadable> file;
      ASSERT_EQ(files_->OpenReadOnlyAsText(Text(L"lines.txt"), file.put()), S_OK);
      lines = read_lines(file.get(), &position);
    }
    // The position counts bytes, including the byte order mark: 8 for the 8-bit text, 18 for
    // UTF-16 with a mark and 16 without one.
    EXPECT_EQ(position, static_cast<long>(encoding.bytes.size()));
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(FileManagerTest, ANewUtf16FileStartsWithItsByteOrderMark) {
  {
    Ref<IFileTextUnicodeWritable> file;
    ASSERT_EQ(files_->OpenAsTextUnicode(Text(L"new.txt"), kzFileModeCreate, file.put()), S_OK);
    EXPECT_EQ(file->WriteLine(Text(L"h\u00e9")), S_OK);
  }
  // The mark comes first without being asked for, and WriteLine adds CR LF as two 16-bit units,
  // which makes ten bytes for two characters.
  EXPECT_EQ(file_bytes(in_scratch(L"new.txt")), (Bytes{0xFF, 0xFE, 'h', 0, 0xE9, 0, '\r', 0, '\n', 0}));
}

// Writing into a big-endian file keeps its order, so the file stays readable.
TEST_F(FileManagerTest, ABigEndianFileIsReadAndWrittenInItsOwnOrder) {
  write_bytes(in_scratch(L"big.txt"), utf16("ab", true, true));
  {
    Ref<IFileTextUnicodeWritable> file;
    ASSERT_EQ(files_->OpenAsTextUnicode(Text(L"big.txt"), kzFileModeOpen, file.put()), S_OK);
    long peeked = 0;
    // The first character is 'a', not the mark, so the mark is never handed out as text.
    EXPECT_EQ(file->Peek(&peeked), S_OK);
    EXPECT_EQ(peeked, 'a');
    // Opening keeps the old content, so without this seek the write would not be an append.
    ASSERT_EQ(file->Seek(0, kzFileSeekEnd), S_OK);
    EXPECT_EQ(file->Write(Text(L"\u20ac")), S_OK);
  }
  // The euro sign U+20AC ends up as 20 AC; little-endian order would have given AC 20.
  EXPECT_EQ(file_bytes(in_scratch(L"big.txt")), (Bytes{0xFE, 0xFF, 0, 'a', 0, 'b', 0x20, 0xAC}));
}

TEST_F(FileManagerTest, TextReadsStopAtTheEnd) {
  write_bytes(in_scratch(L"short.txt"), {'x', 'y', 'z'});
  Ref<IFileTextReadable> file;
  ASSERT_EQ(files_->OpenReadOnlyAsText(Text(L"short.txt"), file.put()), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(file->Read(2, &text), S_OK);
  EXPECT_EQ(take(text), L"xy");
  // Only 'z' is left after the first two characters, and asking for more than that is no error.
  ASSERT_EQ(file->Read(0x7FFFFFFF, &text), S_OK) << "a huge count reads what is there";
  EXPECT_EQ(take(text), L"z");
  long peeked = 0;
  EXPECT_EQ(file->Peek(&peeked), S_OK);
  EXPECT_EQ(peeked, -1);
  ASSERT_EQ(file->put_Position(1), S_OK);
  ASSERT_EQ(file->ReadToEnd(&text), S_OK);
  EXPECT_EQ(take(text), L"yz");
  // At the end a line read succeeds with an empty string, just as it would for an empty line. Peek
  // giving -1 is what tells the two apart.
  ASSERT_EQ(file->ReadLine(&text), S_OK);
  EXPECT_EQ(take(text), L"");
  EXPECT_EQ(file->Read(-1, &text), E_INVALIDARG);
}

// WriteLine adds CR LF and Write adds nothing, which gives 3 + 2 + 3 bytes.
TEST_F(FileManagerTest, EightBitTextGoesThroughTheAnsiCodePage) {
  {
    Ref<IFileTextWritable> file;
    ASSERT_EQ(files_->OpenAsText(Text(L"ansi.txt"), kzFileModeCreate, file.put()), S_OK);
    EXPECT_EQ(file->WriteLine(Text(L"one")), S_OK);
    EXPECT_EQ(file->Write(Text(L"two")), S_OK);
  }
  EXPECT_EQ(file_bytes(in_scratch(L"ansi.txt")), (Bytes{'o', 'n', 'e', '\r', '\n', 't', 'w', 'o'}));
}

// A character the code page has no byte for is not written as a look-alike or
// as '?': the write is refused and the file keeps what it had.
TEST_F(FileManagerTest, EightBitTextWithoutAnExactFormIsRefused) {
  if (GetACP() != 1252) GTEST_SKIP() << "the cases are those of code page 1252; this system uses " << GetACP();
  struct Case {
    const wchar_t* text;
    HRESULT expected;
    Bytes written;
  };
  // The refused cases also contain letters that could be written, such as 'a' and 'm'. Their
  // expected bytes are empty because a string is written whole or not at all.
  const Case cases[] = {
      {L"caf\u00e9", S_OK, {'c', 'a', 'f', 0xE9}},
      {L"a\u65e5b", E_INVALIDARG, {}},      // no byte at all
      {L"\u03a9m", E_INVALIDARG, {}},       // best fit would write "Om"
      {L"\uff0e\uff0e", E_INVALIDARG, {}},  // best fit would write ".."
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
    Ref<IFileTextWritable> file;
    // Create empties the file each time, so what one case wrote cannot pass for the result of the
    // next.
    ASSERT_EQ(files_->OpenAsText(Text(L"exact.txt"), kzFileModeCreate, file.put()), S_OK);
    EXPECT_EQ(file->Write(Text(c.text)), c.expected);
    // The writer must let go of the file before its bytes can be read back.
    file.reset();
    EXPECT_EQ(file_bytes(in_scratch(L"exact.txt")), c.written);
  }
}

// Each setter has to read the current attributes, change its own bit and write the rest back.
// Hidden is added to Archive and System, then System is taken away, and the other bits must
// survive both times. The file is open for reading only, which does not stop attribute changes.
TEST_F(FileManagerTest, SettingOneAttributeLeavesTheOthers) {
  const std::wstring path = in_scratch(L"attributes.bin");
  write_bytes(path, {1});
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM);
  Ref<IFileBinaryReadable> file;
  ASSERT_EQ(files_->OpenReadOnlyAsBinary(Text(path), file.put()), S_OK);
  EXPECT_EQ(file->put_Hidden(VARIANT_TRUE), S_OK);
  EXPECT_EQ(GetFileAttributesW(path.c_str()),
            DWORD(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(file->put_System(VARIANT_FALSE), S_OK);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
  VARIANT_BOOL archive = 0;
  EXPECT_EQ(file->get_Archive(&archive), S_OK);
  EXPECT_EQ(archive, VARIANT_TRUE);
}

TEST_F(FileManagerTest, ModifiedIsTheLastWriteInLocalTime) {
  const std::wstring path = in_scratch(L"dated.bin");
  write_bytes(path, {1});
  // The fields are year, month, day of week, day, hour, minute, second and milliseconds: 29
  // February 2024, 13:45:30. The day of week is ignored in the conversion, and the milliseconds
  // are zero because a DATE made from a SYSTEMTIME drops them.
  SYSTEMTIME local = {2024, 2, 0, 29, 13, 45, 30, 0};
  FILETIME localTime;
  FILETIME universal;
  SystemTimeToFileTime(&local, &localTime);
  // This uses the time zone offset in force now, not the one in force on that date, so the result
  // matches only if get_Modified converts back by the same rule.
  LocalFileTimeToFileTime(&localTime, &universal);
  // The right to write attributes is all that SetFileTime needs. The handle is closed again before
  // the manager opens the file.
  HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &universal));
  CloseHandle(handle);
  DATE expected = 0;
  SystemTimeToVariantTime(&local, &expected);
  Ref<IFileBinaryReadable> file;
  ASSERT_EQ(files_->OpenReadOnlyAsBinary(Text(path), file.put()), S_OK);
  DATE modified = 0;
  EXPECT_EQ(file->get_Modified(&modified), S_OK);
  EXPECT_DOUBLE_EQ(modified, expected);
}

}  // namespace
