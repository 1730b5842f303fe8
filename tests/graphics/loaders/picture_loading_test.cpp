// Picture files through the shell's LoadImage and LoadOptimizedImage: each loader's
// images draw with exactly the file's pixels, transparency reaches the image, and a
// damaged file fails with its code and reports its text under the loader's name.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/error_reporter/error_reporter_publication.h"
#include "host/error_reporter/recording_error_reporter.h"
#include "tests/graphics/loaders/picture_files.h"
#include "tests/test_host.h"

namespace {

using kz::loaders::testing::Bytes;
using kz::loaders::testing::PngFile;
using kztest::Ref;

std::wstring scratch(const std::wstring& name) {
  WCHAR folder[MAX_PATH];
  // The path Windows returns ends in a backslash, so the name can follow it directly.
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

void write(const std::wstring& path, const Bytes& bytes) {
  // Truncation replaces a file an earlier run left behind. The stream is flushed and closed when
  // it goes out of scope, so the loader that opens the path next sees all the bytes.
  std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// BMP fields hold the lowest byte first, and b must already reach at + 4.
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A bitmap file with a 40-byte header; rows as stored (bottom first), each padded.
Bytes bmp(int width, int height, int bits, const std::vector<uint32_t>& colours, const Bytes& rows) {
  // 14 bytes of file header and 40 of bitmap header. Fields not set below stay 0, which for the
  // compression field means plain rows.
  Bytes b(54, 0);
  b[0] = 'B', b[1] = 'M';
  put32(b, 14, 40);
  put32(b, 18, uint32_t(width));
  put32(b, 22, uint32_t(height));
  b[26] = 1;
  b[28] = uint8_t(bits);
  // A colour is given as 0x00RRGGBB, so the lowest byte first puts blue, green, red, 0 in the
  // file, as BMP palettes have them.
  for (uint32_t c : colours) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, c);
  }
  // The offset of the rows is known only once the palette is in place: two colours put them at 54
  // + 8 = 62.
  put32(b, 10, uint32_t(b.size()));
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// The size is stored less one and only its low byte is written, so width and height must be 1 to
// 256: a 4 x 2 picture stores 3 and 1. The coded bytes start right after the 128-byte header.
Bytes rgx_2bit(int width, int height, const Bytes& coded, uint8_t line_bytes) {
  Bytes b(128, 0);
  b[0] = 10, b[3] = 2;
  b[8] = uint8_t(width - 1), b[10] = uint8_t(height - 1);
  b[66] = line_bytes;
  b.insert(b.end(), coded.begin(), coded.end());
  return b;
}

// Palette bytes in the file's order: 0x102030 gives 0x10, 0x20, 0x30.
Bytes palette_of(const std::vector<uint32_t>& rgb) {
  Bytes out;
  for (uint32_t c : rgb) out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  return out;
}

// Each test gets its own shell and a recording error reporter that is published for as long as the
// test runs. Pictures go through real files in the temporary folder, because the shell loads by
// path; those made with file() are deleted at the end.
class PictureLoading : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    kztest::ModuleTest::SetUp();
    publication_ = new kzhost::ErrorReporterPublication(&reporter_);
    ASSERT_HRESULT_SUCCEEDED(host_.create<IShell2>(L"CShell", shell_.put()));
  }
  void TearDown() override {
    // The publication was given the address of reporter_. It goes first, while that member is
    // still alive.
    delete publication_;
    for (const std::wstring& path : written_) DeleteFileW(path.c_str());
  }
  std::wstring file(const std::wstring& name, const Bytes& bytes) {
    std::wstring path = scratch(name);
    write(path, bytes);
    // Only paths noted here are deleted in TearDown, so a test should make its files through this
    // method and not through write().
    written_.push_back(path);
    return path;
  }
  HRESULT load(const std::wstring& path, IImage** image) {
    BSTR name = SysAllocString(path.c_str());
    HRESULT hr = shell_->LoadImage(name, image);
    // The caller keeps ownership of a string passed in, so it is freed whether or not the load
    // worked.
    SysFreeString(name);
    return hr;
  }
  // The image as it draws on a 24-bit image: each pixel 0x00BBGGRR, top row first.
  std::vector<uint32_t> drawn(IImage* image) {
    short width = 0, height = 0;
    image->get_Width(&width);
    image->get_Height(&height);
    Ref<IImage> target;
    Ref<ICanvas> canvas;
    // A 24-bit target makes images of every depth comparable: indexed pixels pass through their
    // palette on the way. These checks are EXPECT and not ASSERT because a fatal check returns no
    // value, which a function that returns a vector cannot do.
    EXPECT_HRESULT_SUCCEEDED(shell_->CreateImage(width, height, 24, VARIANT_FALSE, 0, 0, 0, target.put()));
    EXPECT_HRESULT_SUCCEEDED(target->GetCanvas(canvas.put()));
    EXPECT_HRESULT_SUCCEEDED(canvas->DrawImage(0, 0, width, height, image, 0, 0, KZ_ROP_COPY));
    std::vector<uint32_t> pixels;
    for (short y = 0; y < height; ++y) {
      for (short x = 0; x < width; ++x) {
        // No pixel can be -1, so if the call leaves the variable alone the comparison with the
        // expected colours fails.
        long colour = -1;
        canvas->get_Pixel(x, y, &colour);
        pixels.push_back(static_cast<uint32_t>(colour));
      }
    }
    return pixels;
  }

  kzhost::RecordingErrorReporter reporter_;
  kzhost::ErrorReporterPublication* publication_ = nullptr;
  Ref<IShell2> shell_;
  std::vector<std::wstring> written_;
};

// One file and the picture it must draw. The expected pixels have red in the lowest byte, the
// reverse of the palettes handed to bmp() and palette_of().
struct PixelCase {
  const wchar_t* name;
  Bytes file;
  short width, height;
  std::vector<uint32_t> pixels;  // 0x00BBGGRR, top row first
};

TEST_F(PictureLoading, EachLoaderGivesTheFilesPixels) {
  const uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, white = 0xFFFFFF, black = 0;
  // A 3 x 3 truecolour picture (red, green, blue samples), stored plainly and interlaced.
  const Bytes picture = {255, 0,   0,   0,   255, 0,   0,   0, 255,  //
                         255, 255, 255, 255, 255, 0,   0,   0, 0,    //
                         0,   0,   0,   0,   255, 255, 255, 0, 255};
  // The samples 255, 255, 0 become 0x00FFFF here, since red and green are the two low bytes.
  const std::vector<uint32_t> picture_drawn = {red, green, blue, white, 0x00FFFF, black, black, 0xFFFF00, 0xFF00FF};
  using kz::loaders::testing::interlaced_rows;
  using kz::loaders::testing::plain_rows;
  // The grey byte 0x1B holds the 2-bit samples 0, 1, 2, 3, drawn as levels 0, 0x55, 0xAA, 0xFF. In
  // the 8-bit bitmap the stored rows are 0 1 and then 1 1, each padded to four bytes; the second
  // is the top row, so index 1 is drawn first. In the RGX file 0x1B draws from white to black, so
  // 0 is white there; 0xC1 is a run of one that lets 0xE4, whose top two bits are set, stand as
  // data. The upper-case extension must load too.
  const std::vector<PixelCase> cases = {
      {L"kz_palette.png",
       PngFile()
           .header(2, 2, 8, 3)
           .chunk("PLTE", palette_of({0xFF0000, 0x00FF00, 0x0000FF, 0x102030}))
           .data({0, 0, 1, 0, 2, 3})
           .end()
           .bytes,
       2,
       2,
       {red, green, blue, 0x302010}},
      {L"kz_truecolour.png", PngFile().header(3, 3, 8, 2).data(plain_rows(3, 3, 3, picture)).end().bytes, 3, 3,
       picture_drawn},
      {L"kz_interlaced.png", PngFile().header(3, 3, 8, 2, 1).data(interlaced_rows(3, 3, 3, picture)).end().bytes, 3, 3,
       picture_drawn},
      {L"kz_grey.png",
       PngFile().header(4, 1, 2, 0).data({0, 0x1B}).end().bytes,
       4,
       1,
       {black, 0x555555, 0xAAAAAA, white}},
      {L"kz_paletted.bmp",
       bmp(2, 2, 8, {0x0000FF, 0xFF00FF}, {0, 1, 0, 0, 1, 1, 0, 0}),
       2,
       2,
       {0xFF00FF, 0xFF00FF, 0xFF0000, 0xFF00FF}},
      {L"kz_truecolour.BMP", bmp(2, 1, 24, {}, {0, 0, 255, 255, 255, 255, 0, 0}), 2, 1, {red, white}},
      {L"kz_device.rgx",
       rgx_2bit(4, 2, {0x1B, 0xC1, 0xE4}, 1),
       4,
       2,
       {white, 0xAAAAAA, 0x555555, black, black, 0x555555, 0xAAAAAA, white}},
  };
  for (const PixelCase& c : cases) {
    // The names are plain ASCII, so copying them character by character is enough for a label.
    const std::string label(c.name, c.name + wcslen(c.name));
    Ref<IImage> image;
    // A failed load ends the test here, because the calls below go through the image pointer.
    ASSERT_HRESULT_SUCCEEDED(load(file(c.name, c.file), image.put())) << label;
    short width = 0, height = 0;
    image->get_Width(&width);
    image->get_Height(&height);
    EXPECT_EQ(width, c.width) << label;
    EXPECT_EQ(height, c.height) << label;
    EXPECT_EQ(drawn(image.get()), c.pixels) << label;
  }
}

// The samples 1, 2, 3 would vanish in a 5-6-5 image, so the test also notices an optimized copy
// that drops low bits.
TEST_F(PictureLoading, AnOptimizedPictureDrawsTheSame) {
  std::wstring path =
      file(L"kz_optimized.png", PngFile().header(2, 1, 8, 2).data({0, 1, 2, 3, 200, 100, 50}).end().bytes);
  Ref<ICanvas> screen;
  ASSERT_HRESULT_SUCCEEDED(shell_->GetScreenCanvas(screen.put()));
  BSTR name = SysAllocString(path.c_str());
  Ref<IImage> image;
  HRESULT hr = shell_->LoadOptimizedImage(name, screen.get(), image.put());
  SysFreeString(name);
  ASSERT_HRESULT_SUCCEEDED(hr);
  EXPECT_EQ(drawn(image.get()), (std::vector<uint32_t>{0x030201, 0x3264C8}));
}

// The palette case marks entry 5 with alpha 0, so that entry's colour 0x123456 must come back as
// 0x563412. The truecolour case names its colour in 16-bit samples, of which an 8-bit file uses
// the low bytes 0x10, 0x20, 0x30.
TEST_F(PictureLoading, TheTransparentColourOfTheFileMasksTheImage) {
  struct Case {
    const wchar_t* name;
    Bytes file;
    bool masked;
    long colour;
  } cases[] = {
      {L"kz_trns_palette.png",
       PngFile()
           .header(1, 1, 8, 3)
           .chunk("PLTE", palette_of({0, 0x111111, 0x222222, 0x333333, 0x444444, 0x123456}))
           .chunk("tRNS", {255, 255, 255, 255, 255, 0})
           .data({0, 5})
           .end()
           .bytes,
       true, 0x563412},
      {L"kz_trns_rgb.png",
       PngFile().header(1, 1, 8, 2).chunk("tRNS", {0, 0x10, 0, 0x20, 0, 0x30}).data({0, 1, 2, 3}).end().bytes, true,
       0x302010},
      {L"kz_opaque.png", PngFile().header(1, 1, 8, 2).data({0, 1, 2, 3}).end().bytes, false, -1},
  };
  for (const Case& c : cases) {
    const std::string label(c.name, c.name + wcslen(c.name));
    Ref<IImage> image;
    ASSERT_HRESULT_SUCCEEDED(load(file(c.name, c.file), image.put())) << label;
    // Starting from true makes the opaque case fail if the call writes nothing.
    VARIANT_BOOL masked = VARIANT_TRUE;
    image->get_Masked(&masked);
    EXPECT_EQ(masked != VARIANT_FALSE, c.masked) << label;
    // An unmasked image has no transparent colour to compare, so the -1 in the opaque case is
    // never read.
    if (c.masked) {
      long colour = -1;
      image->get_TransparentColor(&colour);
      EXPECT_EQ(colour, c.colour) << label;
    }
  }
}

// What the caller gets back and what the reporter must have recorded. The same code is expected in
// both places.
struct DamagedCase {
  const wchar_t* name;
  Bytes file;
  HRESULT code;
  const wchar_t* source;
  const wchar_t* description;
};

// The extension picks the loader that reports, even for an empty file or one with a wrong
// signature. An image that is too big has the same text in PNG and BMP but another code: E_FAIL
// from the first, E_OUTOFMEMORY from the second. The 769-byte palette is one byte over 256 entries
// of three.
TEST_F(PictureLoading, DamagedFilesFailAndReportWhy) {
  Bytes bad_signature = PngFile().header(1, 1, 8, 0).data({0, 0}).end().bytes;
  bad_signature[0] = 0;
  const std::vector<DamagedCase> cases = {
      {L"kz_bad_signature.png", bad_signature, E_FAIL, L"CPngLoader", L"Invalid PNG file header"},
      {L"kz_alpha.png", PngFile().header(1, 1, 8, 6).data({0, 1, 2, 3, 4}).end().bytes, E_FAIL, L"CPngLoader",
       L"PNG file may not contain alpha channels"},
      {L"kz_long_palette.png", PngFile().header(1, 1, 8, 3).chunk("PLTE", Bytes(769, 0)).data({0, 0}).end().bytes,
       E_FAIL, L"CPngLoader", L"PLTE (palette) has an incorrect length"},
      {L"kz_huge.png", PngFile().header(60000, 60000, 8, 0).data({0, 0}).end().bytes, E_FAIL, L"CPngLoader",
       L"Out of memory (image too big)"},
      {L"kz_bad_filter.png", PngFile().header(1, 1, 8, 0).data({7, 0}).end().bytes, E_FAIL, L"CPngLoader",
       L"Corrupted uncompressed data in PNG file (invalid filter type)"},
      {L"kz_empty.png", Bytes(), E_FAIL, L"CPngLoader", L"Could not access file buffer"},
      {L"kz_not_a_bitmap.bmp", Bytes(60, 'x'), E_FAIL, L"CBmpLoader", L"Invalid or damaged BMP file"},
      {L"kz_two_bits.bmp", bmp(1, 1, 2, {0, 0, 0, 0}, {0, 0, 0, 0}), E_UNEXPECTED, L"CBmpLoader",
       L"Unsupported bits per pixel in BMP file"},
      {L"kz_wide.bmp", bmp(60000, 1, 24, {}, {}), E_OUTOFMEMORY, L"CBmpLoader", L"Out of memory (image too big)"},
      {L"kz_not_device.rgx", Bytes(200, 11), E_FAIL, L"CRgxLoader", L"Invalid or damaged RGX file"},
  };
  for (const DamagedCase& c : cases) {
    const std::string label(c.name, c.name + wcslen(c.name));
    // The reporter is shared by all the cases, and the count of one below holds only if earlier
    // reports are gone.
    reporter_.clear();
    Ref<IImage> image;
    EXPECT_EQ(load(file(c.name, c.file), image.put()), c.code) << label;
    EXPECT_FALSE(image) << label;
    // Must be fatal, because the lines below read the first report.
    ASSERT_EQ(reporter_.reports().size(), 1u) << label;
    EXPECT_EQ(reporter_.reports()[0].source, c.source) << label;
    EXPECT_EQ(reporter_.reports()[0].code, c.code) << label;
    EXPECT_EQ(reporter_.reports()[0].description, c.description) << label;
  }
}

TEST_F(PictureLoading, TheLoaderSetsErrorInformation) {
  std::wstring path = file(L"kz_no_header.png", PngFile().data({0, 0}).end().bytes);
  // Error information belongs to the thread and outlives a call. Clearing it first proves that
  // what is read below came from this load.
  SetErrorInfo(0, nullptr);
  Ref<IImage> image;
  EXPECT_EQ(load(path, image.put()), E_FAIL);
  Ref<IErrorInfo> info;
  // GetErrorInfo returns S_FALSE, a success code, when there is nothing to fetch, so only S_OK
  // will do.
  ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
  BSTR source = nullptr, description = nullptr;
  info->GetSource(&source);
  info->GetDescription(&description);
  EXPECT_STREQ(source, L"CPngLoader");
  EXPECT_STREQ(description, L"No IHDR chunk found in file");
  // The strings from both getters belong to the caller.
  SysFreeString(source);
  SysFreeString(description);
}

TEST_F(PictureLoading, AMissingFileFailsWithoutALoaderMessage) {
  Ref<IImage> image;
  // scratch() only builds the path and writes nothing, so there is no file to open and no loader
  // has bytes to judge.
  EXPECT_TRUE(FAILED(load(scratch(L"kz_no_such_picture.png"), image.put())));
  EXPECT_FALSE(image);
  // Other parts may report the failure; only a report under the loader's name is ruled out.
  for (const kzhost::ErrorReport& report : reporter_.reports()) EXPECT_NE(report.source, L"CPngLoader");
}

}  // namespace
