// Times the picture decoders against their floors in the same run: PNG decoding
// against zlib inflating the same compressed data alone into a buffer made beforehand
// (and libpng where the build has it), BMP and RGX decoding against a memcpy of the
// same bytes. Each row prints the median ratio of five runs and its range.
//
// The PNG decoder is timed writing into a store made once, as the inflate does, and into
// fresh buffers of each decode; under Wine also the whole load of the file through the
// module (the shell's LoadImage, which decodes into the new image's own DIB section).
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "graphics/loaders/bmp_decoder.h"
#include "graphics/loaders/png_decoder.h"
#include "graphics/loaders/rgx_decoder.h"

#ifdef _WIN32
#include "tests/test_host.h"
#endif

#ifdef KZ_BENCH_LIBPNG
#include <png.h>
#endif

using Bytes = std::vector<uint8_t>;
using namespace kz::loaders;

namespace {

constexpr uint32_t kSide = 2048;
constexpr int kRounds = 3;  // decodes per run of a row

void put_be32(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(Bytes& file, const char* type, const Bytes& data) {
  put_be32(file, uint32_t(data.size()));
  size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  put_be32(file, uint32_t(crc32(0, file.data() + start, uInt(file.size() - start))));
}

uint8_t paeth(int a, int b, int c) {
  int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

struct Png {
  Bytes file;
  Bytes stream;  // the zlib stream of the IDAT chunks
  size_t inflated = 0;
};

// samples: rows of pixel_bytes-byte pixels; each row filtered with Paeth (photographic)
// or none (flat), as encoders usually choose for such pictures.
Png make_png(const Bytes& samples, uint32_t pixel_bytes, uint8_t colour_type, bool paeth_rows, const Bytes& plte) {
  const size_t row = size_t(kSide) * pixel_bytes;
  Bytes raw;
  raw.reserve((row + 1) * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    raw.push_back(paeth_rows ? 4 : 0);
    const uint8_t* cur = samples.data() + y * row;
    const uint8_t* up = y ? cur - row : nullptr;
    for (size_t i = 0; i < row; ++i) {
      if (!paeth_rows) {
        raw.push_back(cur[i]);
        continue;
      }
      int a = i >= pixel_bytes ? cur[i - pixel_bytes] : 0, b = up ? up[i] : 0,
          c = up && i >= pixel_bytes ? up[i - pixel_bytes] : 0;
      raw.push_back(uint8_t(cur[i] - paeth(a, b, c)));
    }
  }
  Png png;
  png.inflated = raw.size();
  uLongf size = compressBound(uLong(raw.size()));
  png.stream.resize(size);
  compress2(png.stream.data(), &size, raw.data(), uLong(raw.size()), 6);
  png.stream.resize(size);
  png.file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put_be32(header, kSide);
  put_be32(header, kSide);
  header.insert(header.end(), {8, colour_type, 0, 0, 0});
  chunk(png.file, "IHDR", header);
  if (!plte.empty()) chunk(png.file, "PLTE", plte);
  for (size_t at = 0; at < png.stream.size(); at += 65536) {  // IDAT chunks of 64 KiB, as encoders write them
    size_t n = std::min<size_t>(65536, png.stream.size() - at);
    chunk(png.file, "IDAT", Bytes(png.stream.begin() + long(at), png.stream.begin() + long(at + n)));
  }
  chunk(png.file, "IEND", {});
  return png;
}

#ifdef KZ_BENCH_LIBPNG
struct Reader {
  const Bytes* file;
  size_t at;
};
void read_fn(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  std::memcpy(out, r->file->data() + r->at, n);
  r->at += n;
}
void libpng_decode(const Bytes& file, Bytes& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Reader reader{&file, 0};
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_read_fn(png, &reader, read_fn);
  png_read_info(png, info);
  png_read_update_info(png, info);
  size_t row = png_get_rowbytes(png, info);
  out.resize(row * kSide);
  for (uint32_t y = 0; y < kSide; ++y) png_read_row(png, out.data() + y * row, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}
#endif

// Inflates the stream into out with input handed over at most 8 KiB at a time, as the
// decoder must: what that rule costs before a row is unfiltered.
void inflate_fed(const Bytes& stream, Bytes& out) {
  z_stream z = {};
  if (inflateInit(&z) != Z_OK) std::abort();
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  size_t at = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.avail_in == 0) {
      const size_t piece = std::min<size_t>(8192, stream.size() - at);
      z.next_in = const_cast<Bytef*>(stream.data() + at);
      z.avail_in = uInt(piece);
      at += piece;
    }
    status = inflate(&z, Z_NO_FLUSH);
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) std::abort();
}

// The same store for every decode, made by the first: what the inflate baseline has.
class StoreMadeOnce final : public ImageSink {
 public:
  uint8_t* rows(const ImageLayout& layout, std::unique_ptr<uint32_t[]>, Fill fill) override {
    const size_t size = size_t(layout.row_bytes) * layout.height;
    if (size > size_) {
      store_.reset(new uint8_t[size]);
      size_ = size;
    }
    if (fill == Fill::zeros) std::memset(store_.get(), 0, size);
    return store_.get();
  }
  void transparent(uint32_t) override {}

 private:
  std::unique_ptr<uint8_t[]> store_;
  size_t size_ = 0;
};

void must(bool ok) {
  if (!ok) std::abort();
}

// Makes the work of one whole load of the file through the module (opening and mapping
// it, the decode into a new image's DIB section, the image released again); empty where
// the build has no module.
using FileLoad = std::function<std::function<void()>(const Bytes& file, const char* name)>;

void bench_png(const char* name, const Png& png, const FileLoad& load) {
  Bytes inflated(png.inflated);
  const auto inflate_alone = [&] {
    uLongf size = uLongf(inflated.size());
    must(uncompress(inflated.data(), &size, png.stream.data(), uLong(png.stream.size())) == Z_OK);
  };
  const auto row = [&](const char* what, const std::function<void()>& work) {
    kzbench::report_ratio((std::string("PNG ") + name + ", " + what).c_str(), kRounds, "ours", work, "inflate",
                          inflate_alone);
  };
  std::printf("PNG %s: %.1f MB file, %.1f MB inflated\n", name, png.file.size() / 1e6, png.inflated / 1e6);
  StoreMadeOnce store;
  must(decode_png(png.file.data(), png.file.size(), &store).ok());  // the store is made before the runs
  row("decoder into a store made once", [&] { must(decode_png(png.file.data(), png.file.size(), &store).ok()); });
  row("decoder into fresh buffers", [&] {
    DecodedImage image;
    must(decode_png(png.file.data(), png.file.size(), &image).ok());
  });
  if (load) row("LoadImage of the file", load(png.file, name));
  row("inflate fed 8 KiB at a time", [&] { inflate_fed(png.stream, inflated); });
#ifdef KZ_BENCH_LIBPNG
  Bytes out;
  row("libpng", [&] { libpng_decode(png.file, out); });
#endif
}

void bench_plain(const char* name, const Bytes& file, DecodeResult (*decode)(const uint8_t*, size_t, DecodedImage*),
                 size_t copied) {
  Bytes target(copied);
  kzbench::report_ratio(
      name, kRounds, "decoder",
      [&] {
        DecodedImage image;
        must(decode(file.data(), file.size(), &image).ok());
      },
      "memcpy", [&] { std::memcpy(target.data(), file.data(), copied); });
}

}  // namespace

#ifdef _WIN32
// Loads through the shell of a module of its own; the files are written to the temporary folder.
class ModuleLoads {
 public:
  ModuleLoads() {
    CoInitialize(nullptr);
    host_ = std::make_unique<kztest::ModuleHost>();
    if (FAILED(host_->status()) || FAILED(host_->create(L"CShell", shell_.put()))) {
      std::printf("cannot load the module: no LoadImage rows\n");
      shell_.reset();
    }
  }
  ~ModuleLoads() {
    for (BSTR path : paths_) {
      DeleteFileW(path);
      SysFreeString(path);
    }
    shell_.reset();
    host_.reset();
    CoUninitialize();
  }
  FileLoad loader() {
    if (!shell_) return nullptr;
    return [this](const Bytes& file, const char* name) -> std::function<void()> {
      WCHAR folder[MAX_PATH];
      GetTempPathW(MAX_PATH, folder);
      std::wstring path = std::wstring(folder) + L"kz_bench_" + std::wstring(name, name + strlen(name)) + L".png";
      FILE* out = _wfopen(path.c_str(), L"wb");
      must(out && fwrite(file.data(), 1, file.size(), out) == file.size());
      fclose(out);
      BSTR bstr = SysAllocString(path.c_str());
      paths_.push_back(bstr);
      return [this, bstr] {
        IImage* image = nullptr;
        must(SUCCEEDED(shell_->LoadImage(bstr, &image)) && image);
        image->Release();
      };
    };
  }

 private:
  std::unique_ptr<kztest::ModuleHost> host_;
  kztest::Ref<IShell2> shell_;
  std::vector<BSTR> paths_;
};
#endif

int main() {
#ifdef _WIN32
  ModuleLoads module;
  const FileLoad load = module.loader();
#else
  const FileLoad load;
#endif
  // A photograph-like picture: smooth gradients with noise; a flat one: large areas of
  // few colours.
  uint32_t seed = 12345;
  auto noise = [&] { return (seed = seed * 1103515245 + 12345) >> 28; };
  Bytes photo(size_t(kSide) * kSide * 3), flat(size_t(kSide) * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      uint8_t* p = &photo[(size_t(y) * kSide + x) * 3];
      p[0] = uint8_t((x / 8 + y / 16) + noise());
      p[1] = uint8_t((x / 4) ^ (y / 8)) + uint8_t(noise());
      p[2] = uint8_t(y / 8 + noise());
      flat[size_t(y) * kSide + x] = uint8_t(((x / 256) + (y / 128) * 3) % 7);
    }
  }
  Bytes plte;
  for (int i = 0; i < 7; ++i) plte.insert(plte.end(), {uint8_t(i * 30), uint8_t(200 - i * 20), uint8_t(i * 11)});
  bench_png("photographic", make_png(photo, 3, 2, true, {}), load);
  bench_png("flat", make_png(flat, 1, 3, false, plte), load);

  // A 24-bit bitmap (rows of 6144 bytes) and a 2-bit RGX of literal bytes.
  Bytes bmp(54, 0);
  bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40, bmp[26] = 1, bmp[28] = 24, bmp[10] = 54;
  for (int i = 0; i < 4; ++i) bmp[18 + i] = bmp[22 + i] = uint8_t(kSide >> (8 * i));
  bmp.insert(bmp.end(), photo.begin(), photo.end());
  bench_plain("BMP 24-bit", bmp, decode_bmp, photo.size());
  Bytes rgx(128, 0);
  rgx[0] = 10, rgx[3] = 2;
  rgx[8] = uint8_t((kSide * 4 - 1) & 0xFF), rgx[9] = uint8_t((kSide * 4 - 1) >> 8);
  rgx[10] = uint8_t((kSide - 1) & 0xFF), rgx[11] = uint8_t((kSide - 1) >> 8);
  rgx[66] = uint8_t(kSide & 0xFF), rgx[67] = uint8_t(kSide >> 8);
  for (size_t i = 0; i < size_t(kSide) * kSide; ++i) rgx.push_back(uint8_t(photo[i] & 0x3F));  // literal bytes
  bench_plain("RGX 2-bit", rgx, decode_rgx, size_t(kSide) * kSide);
  return 0;
}
