// CMF files of the installation's fonts folder: good ones load before the
// built-in fonts, damaged ones are skipped.
#include <string>
#include <vector>

#include "tests/fonts/cmf/cmf_builder.h"
#include "tests/fonts/com/fonts_fixture.h"

namespace kztest {
namespace {

using kz::cmf::testing::build_cmf;
using kz::cmf::testing::put32;
using kz::cmf::testing::tiny_font;
using kz::cmf::testing::wrap_file;

// Points the installation folder at a scratch folder for one test and puts the
// registry back afterwards.
class InstalledFonts : public FontsTest {
 public:
  // Prepares the folder and the registry but does not rescan: each test first writes its files or
  // changes the value, then calls rescan itself.
  void SetUp() override {
    FontsTest::SetUp();
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path that ends in a backslash, so the name is appended directly.
    root_ = std::wstring(temp) + L"kz_fonts_test";
    // The folder may remain from a run that was broken off. That is no error here, so the result
    // is not checked, and remove_fonts clears out old files.
    CreateDirectoryW(root_.c_str(), nullptr);
    CreateDirectoryW((root_ + L"\\fonts").c_str(), nullptr);
    remove_fonts();
    // Opens the key or creates it. If this fails, key_ stays null and the test body is skipped,
    // but TearDown still runs and leaves the registry alone.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quorvex", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                              &key_, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes, not characters. Whether there was a value at all is remembered, so
    // that TearDown can tell restoring it from deleting it.
    DWORD bytes = sizeof(saved_);
    had_value_ =
        RegQueryValueExW(key_, L"ROOTDIR", nullptr, nullptr, reinterpret_cast<BYTE*>(saved_), &bytes) == ERROR_SUCCESS;
    RegSetValueExW(key_, L"ROOTDIR", 0, REG_SZ, reinterpret_cast<const BYTE*>(root_.c_str()),
                   static_cast<DWORD>((root_.size() + 1) * sizeof(WCHAR)));
  }
  // The order matters. The registry is put back first so that the rescan no longer finds the
  // scratch folder; the rescan lets go of the mapped files, which Windows would otherwise refuse
  // to delete; and a folder can be removed only once it is empty.
  void TearDown() override {
    if (key_) {
      if (had_value_) {
        RegSetValueExW(key_, L"ROOTDIR", 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_),
                       static_cast<DWORD>((wcslen(saved_) + 1) * sizeof(WCHAR)));
      } else {
        RegDeleteValueW(key_, L"ROOTDIR");
      }
      RegCloseKey(key_);
    }
    rescan();  // later tests see the built-in fonts only, and the files are unmapped
    remove_fonts();
    RemoveDirectoryW((root_ + L"\\fonts").c_str());
    RemoveDirectoryW(root_.c_str());
  }
  // Font files of this or an earlier run.
  void remove_fonts() {
    WIN32_FIND_DATAW found;
    std::wstring folder = root_ + L"\\fonts\\";
    HANDLE search = FindFirstFileW((folder + L"*.cmf").c_str(), &found);
    // With no match there is no search handle to close.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  void write(const wchar_t* name, const std::vector<uint8_t>& data) {
    std::wstring path = root_ + L"\\fonts\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed ASSERT leaves only this function, so the test itself goes on without the file. The
    // handle is closed below, before the font scan opens the file.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
  }
  void rescan() {
    Ref<IFontScanner> scanner;
    ASSERT_HRESULT_SUCCEEDED(fonts_->QueryInterface(IID_IFontScanner, scanner.put_void()));
    ASSERT_HRESULT_SUCCEEDED(scanner->RescanFonts());
  }
  // Lists the fonts of the foundry behind kRegular in the order it enumerates them, which shows
  // what was loaded first. It uses EXPECT because ASSERT can't be used in a function that returns
  // a value.
  std::vector<std::wstring> cmf_names() {
    Ref<IFontFoundry> cmf;
    EXPECT_HRESULT_SUCCEEDED(fonts_->GetFoundryFromHandle(kRegular, cmf.put()));
    Ref<IFontList> list;
    EXPECT_HRESULT_SUCCEEDED(cmf->QueryInterface(IID_IFontList, list.put_void()));
    std::vector<std::wstring> names;
    long cookie = 0, handle = 0;
    // Anything but S_OK ends the loop, so S_FALSE at the end of the list counts as well as an
    // error.
    for (HRESULT hr = list->EnumFirstFont(&cookie, &handle); hr == S_OK; hr = list->EnumNextFont(&cookie, &handle)) {
      BSTR name = nullptr;
      EXPECT_HRESULT_SUCCEEDED(cmf->GetFontName(handle, &name));
      names.push_back(name ? name : L"");
      // GetFontName hands over a new string that the caller frees; freeing null does nothing.
      SysFreeString(name);
    }
    return names;
  }

  std::wstring root_;
  HKEY key_ = nullptr;
  bool had_value_ = false;
  WCHAR saved_[MAX_PATH + 1] = {};
};

TEST_F(InstalledFonts, GoodFilesLoadFirstAndDamagedOnesAreSkipped) {
  std::vector<uint8_t> good = build_cmf(tiny_font());
  std::vector<uint8_t> past_end = good;
  put32(past_end, 20, static_cast<uint32_t>(good.size()) + 100);
  std::vector<uint8_t> wide_glyph = good;
  // 'A' now claims to be 250 wide: 32 bytes a row, 96 for three rows, far more than the bitmaps
  // hold.
  put32(wide_glyph, 56, 250u << 24);
  write(L"good.cmf", wrap_file(good, "GOOD.CMF"));
  write(L"truncated.cmf", std::vector<uint8_t>(good.begin(), good.begin() + 30));
  write(L"past_end.cmf", past_end);
  write(L"wide_glyph.cmf", wide_glyph);
  // An empty file can't be mapped on Windows, so this one fails before there is anything to parse.
  write(L"empty.cmf", {});
  rescan();
  std::vector<std::wstring> names = cmf_names();
  // The good file and the three built-in fonts; the four damaged files add nothing. As the first
  // font, the good one gets handle 0x01000000, used below.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], L"Tiny");
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(names[i], L"KZPalm");

  // The file font measures and draws from its mapped view.
  Ref<HostString> ab(text("AB"));
  long w = 0, h = 0;
  ASSERT_HRESULT_SUCCEEDED(internal_->GetStringBounds(0x01000000, ab.get(), 0, -1, &w, &h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  Ref<ICanvas2> canvas(this->canvas(8, 4));
  canvas->put_CurrentFont(0x01000000);
  BSTR value = SysAllocString(L"AB");
  ASSERT_HRESULT_SUCCEEDED(canvas->DrawText(1, 0, value));
  SysFreeString(value);
  // Drawn at x = 1, 'A' takes columns 1 and 2 and 'B' 3 to 5. The font is 3 high, so the last row
  // stays white.
  const char* rows[] = {".#.###..", ".##..#..", ".#.#....", "........"};
  for (short y = 0; y < 4; ++y)
    for (short x = 0; x < 8; ++x)
      EXPECT_EQ(pixel(canvas.get(), x, y), rows[y][x] == '#' ? kBlack : kWhite) << x << "," << y;
}

TEST_F(InstalledFonts, FromVersionThreeTheLeadingCounts) {
  kz::cmf::testing::FontSpec recipe = tiny_font();
  recipe.version = 3;
  recipe.leading = 2;
  // Bare data without a FILE record is accepted from a file too.
  write(L"leading.cmf", build_cmf(recipe));
  rescan();
  ASSERT_EQ(cmf_names().size(), 4u);
  long size = 0;
  ASSERT_HRESULT_SUCCEEDED(fonts_->GetFontSize(0x01000000, &size));
  // Height 3 plus leading 2. The bounds below count the leading as well.
  EXPECT_EQ(size, 5);
  Ref<HostString> a(text("A"));
  long w = 0, h = 0;
  ASSERT_HRESULT_SUCCEEDED(internal_->GetStringBounds(0x01000000, a.get(), 0, -1, &w, &h));
  EXPECT_EQ(h, 5);
  Ref<ICanvas2> canvas(this->canvas(4, 6));
  canvas->put_CurrentFont(0x01000000);
  BSTR value = SysAllocString(L"A");
  ASSERT_HRESULT_SUCCEEDED(canvas->DrawText(0, 0, value));
  SysFreeString(value);
  const char* rows[] = {"....", "....", "#...", "##..", "#...", "...."};  // 2 rows lower
  for (short y = 0; y < 6; ++y)
    for (short x = 0; x < 4; ++x)
      EXPECT_EQ(pixel(canvas.get(), x, y), rows[y][x] == '#' ? kBlack : kWhite) << x << "," << y;
}

// Glyphs wider in sum than one strip bitmap may be still draw through the blit of a
// device that is not a DIB section of 24 or 32 bits, each pixel where the glyph has it.
TEST_F(InstalledFonts, FontsWiderThanAStripDrawByBlit) {
  kz::cmf::testing::FontSpec recipe;
  recipe.height = 2;
  recipe.first = 'A';
  recipe.count = 129;  // 129 x 255 = 32,895 pixels side by side
  std::string top(255, '.'), bottom(255, '.');
  // Ink at both ends of the row and on either side of a byte edge, where a shifted or cut blit
  // would show.
  for (int x : {0, 7, 8, 200, 254}) top[x] = '#';
  for (int x = 1; x < 255; x += 3) bottom[x] = '#';
  for (uint32_t i = 0; i < recipe.count; ++i) recipe.glyphs.push_back({'A' + i, {top, bottom}});
  std::vector<uint8_t> data = build_cmf(recipe);
  write(L"wide.cmf", data);
  rescan();
  ASSERT_EQ(cmf_names().size(), 4u);
  // The expected pixels come from the same bytes parsed here, so data must stay alive until the
  // comparison.
  kz::cmf::Font font;
  ASSERT_TRUE(kz::cmf::Font::parse(data.data(), data.size(), &font));
  // Two glyphs of 255 starting at x = 3 end at 513, inside the 520 columns. The depth of 16 bits
  // keeps the canvas from writing the bits directly.
  Ref<IImage> image(this->image(520, 3, 16));
  Ref<ICanvas> canvas(canvas_of(image.get()));
  fill(canvas.get(), kWhite);
  canvas->put_CurrentFont(0x01000000);
  canvas->put_PenColor(kRed);
  BSTR value = SysAllocString(L"AB");
  ASSERT_HRESULT_SUCCEEDED(canvas->DrawText(3, 1, value));
  SysFreeString(value);
  expect_text(canvas.get(), font, "AB", 3, 1, 520, 3, kRed, kWhite);
}

TEST_F(InstalledFonts, WithoutTheFolderOnlyTheBuiltInFonts) {
  // TearDown still puts back the value that SetUp saved, so deleting it here does not last beyond
  // the test.
  RegDeleteValueW(key_, L"ROOTDIR");
  rescan();
  EXPECT_EQ(cmf_names(), (std::vector<std::wstring>{L"KZPalm", L"KZPalm", L"KZPalm"}));
}

}  // namespace
}  // namespace kztest
