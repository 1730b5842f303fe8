/*
 * Moves pictures between BMP files and memory. Reading loads the whole file, checks its header
 * against the bytes held and lets GDI convert the pixels into a 32-bit bitmap, from which
 * picture_from copies them. Writing lays out the headers and the 24-bit rows by hand. While
 * reading, the header and pixel pointers both point into the loaded bytes, which must stay
 * unchanged until the conversion is over.
 */
#include "host/kzrun/picture_file.h"

#include <windows.h>
#include <cstring>

#include "host/kzrun/error_text.h"
#include "module/unique.h"

namespace kzrun {

namespace {

// BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, then 18 / 4 * 4 =
// 16.
size_t row_bytes(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }

std::wstring last_error_text() { return error_description(HRESULT_FROM_WIN32(GetLastError())); }

constexpr size_t kFileHeader = 14;
constexpr size_t kLargestFile = 256u << 20;

bool read_file(const std::wstring& path, std::vector<BYTE>* bytes) {
  // Sharing for reading alone makes the open fail while another handle has the file open for
  // writing.
  kz::UniqueFileHandle in(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!in || !GetFileSizeEx(in.get(), &size)) return false;
  if (static_cast<ULONGLONG>(size.QuadPart) > kLargestFile) {
    // No system call failed here, so the code is set by hand: read_picture makes its message from
    // the last error.
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  bytes->resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  // The size limit above keeps the length within a DWORD. A short read counts as a failure.
  return ReadFile(in.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr) && got == bytes->size();
}

// The header's claims checked against the file's length, so that the system never reads
// past the pixels the file holds.
const BITMAPINFOHEADER* checked_header(const std::vector<BYTE>& bytes, const BYTE** pixels) {
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER header;
  if (bytes.size() < kFileHeader + sizeof header) return nullptr;
  // The headers are copied out, as their fields need not be aligned within the file's bytes.
  memcpy(&file, bytes.data(), kFileHeader);
  memcpy(&header, bytes.data() + kFileHeader, sizeof header);
  if (file.bfType != 0x4D42 || header.biSize < sizeof header || header.biSize > bytes.size() - kFileHeader) return nullptr;
  // A negative height means that the top row comes first. INT32_MIN is refused because it has no
  // positive counterpart, and the height is negated here and in convert_pixels.
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN || header.biPlanes != 1) return nullptr;
  // The pixels must start after the header and before the end of the file, which also keeps the
  // subtraction from bytes.size() below from wrapping.
  if (file.bfOffBits < kFileHeader + header.biSize || file.bfOffBits >= bytes.size()) return nullptr;
  // The colour table, or the three masks that follow a plain header.
  if (header.biBitCount <= 8 && header.biClrUsed > (1u << header.biBitCount)) return nullptr;
  // A biClrUsed of 0 stands for a full table: at 8 bits, 1u << 8 gives 256 entries, counted below
  // as 1024 bytes.
  const ULONGLONG colours = header.biBitCount > 8 ? 0 : header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount;
  // Larger headers hold the masks themselves, so the 12 extra bytes are counted for the plain one
  // alone.
  const ULONGLONG masks = header.biCompression == BI_BITFIELDS && header.biSize == sizeof header ? 12 : 0;
  if (kFileHeader + header.biSize + colours * 4 + masks > bytes.size()) return nullptr;
  const ULONGLONG rows = static_cast<ULONGLONG>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
  // Rows are rounded up to whole 32-bit units: 10 pixels of 1 bit give (10 + 31) / 32 * 4 = 4
  // bytes.
  const ULONGLONG stride = (static_cast<ULONGLONG>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  const bool compressed = header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
  // Run-length rows have no fixed length, so the size the header states has to serve for them.
  const ULONGLONG needed = compressed ? header.biSizeImage : stride * rows;
  if (needed == 0 || needed > bytes.size() - file.bfOffBits) return nullptr;
  *pixels = bytes.data() + file.bfOffBits;
  // Points into bytes and not at the local copy, because SetDIBits finds the colour table or the
  // masks right behind the header.
  return reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data() + kFileHeader);
}

// The system converts the file's pixels, of whatever depth and row order.
bool convert_pixels(const BITMAPINFOHEADER& header, const BYTE* pixels, Picture* picture) {
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  return picture_from(header.biWidth, height, [&](HBITMAP bitmap) {
    kz::WindowDc screen(nullptr);
    // SetDIBits returns the number of rows it set; fewer than all of them is a failure.
    return SetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(height), pixels,
                     reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS) == height;
  }, picture);
}

}  // namespace

// The picture is changed only after fill has succeeded, so on failure the caller's picture keeps
// its old contents.
bool picture_from(int width, int height, const std::function<bool(HBITMAP)>& fill, Picture* picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  kz::UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  bool filled = bitmap && fill(bitmap.get());
  if (filled) {
    // GDI may batch drawing calls; they must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    const uint32_t* start = static_cast<const uint32_t*>(bits);
    picture->width = width;
    picture->height = height;
    // Rows of 32-bit pixels need no padding, so the bitmap can be copied as one run.
    picture->pixels.assign(start, start + static_cast<size_t>(width) * static_cast<size_t>(height));
    // The top byte is not a colour and may hold anything after drawing; it is cleared to keep the
    // 0x00RRGGBB form.
    for (uint32_t& pixel : picture->pixels) pixel &= 0xFFFFFF;
  }
  return filled;
}

std::wstring read_picture(const std::wstring& path, Picture* picture) {
  std::vector<BYTE> bytes;
  if (!read_file(path, &bytes)) return L"cannot read the picture " + path + L": " + last_error_text();
  const BYTE* pixels = nullptr;
  const BITMAPINFOHEADER* header = checked_header(bytes, &pixels);
  if (!header) return path + L" is not a BMP picture";
  return convert_pixels(*header, pixels, picture) ? std::wstring() : L"cannot read the pixels of " + path;
}

std::wstring write_picture(const std::wstring& path, const Picture& picture) {
  const size_t stride = row_bytes(picture.width);
  // The vector starts zeroed, so the padding at the end of each row is written as zeros.
  std::vector<BYTE> rows(stride * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    BYTE* row = &rows[stride * static_cast<size_t>(picture.height - 1 - y)];  // bottom row first
    for (int x = 0; x < picture.width; ++x) {
      uint32_t pixel = picture.at(x, y);
      // BMP stores blue first: 0x112233 becomes the bytes 33 22 11.
      row[x * 3] = static_cast<BYTE>(pixel);
      row[x * 3 + 1] = static_cast<BYTE>(pixel >> 8);
      row[x * 3 + 2] = static_cast<BYTE>(pixel >> 16);
    }
  }
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = picture.width;
  // A positive height declares the bottom-up order in which the rows were filled above.
  header.biHeight = picture.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(rows.size());
  file.bfType = 0x4D42;  // "BM"
  // 14 + 40 = 54: the pixels follow the two headers directly, as 24-bit pictures need no colour
  // table.
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + header.biSizeImage;
  kz::UniqueFileHandle out(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  // The chain stops at the first write that fails or falls short.
  bool ok = out && WriteFile(out.get(), &file, sizeof file, &written, nullptr) && written == sizeof file &&
            WriteFile(out.get(), &header, sizeof header, &written, nullptr) && written == sizeof header &&
            WriteFile(out.get(), rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr) &&
            written == rows.size();
  return ok ? std::wstring() : L"cannot write " + path + L": " + last_error_text();
}

}  // namespace kzrun
