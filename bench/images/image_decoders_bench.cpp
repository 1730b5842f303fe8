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

#include "bench/images/png_encoder.h"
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

using kzbench::Bytes;
using kzbench::Png;
using kzbench::PngPicture;
using kzbench::RowFilter;
using namespace kz::loaders;

namespace {

constexpr uint32_t kSide = 2048;
constexpr int kRounds = 3;  // decodes per run of a row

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
  const uint32_t height = png_get_image_height(png, info);
  out.resize(row * height);
  for (uint32_t y = 0; y < height; ++y) png_read_row(png, out.data() + y * row, nullptr);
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
    layout_ = layout;
    return store_.get();
  }
  void transparent(uint32_t) override {}
  const ImageLayout& layout() const { return layout_; }

 private:
  ImageLayout layout_;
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

// What a load cannot avoid beyond the decode: the new image's pixels are fresh pages, each
// written for the first time (empty where the build has no DIB sections).
std::function<void()> fresh_section(const ImageLayout& layout) {
#ifdef _WIN32
  return [layout] {
    BITMAPINFO info = {
        {sizeof(BITMAPINFOHEADER), LONG(layout.width), -LONG(layout.height), 1, WORD(layout.depth), BI_RGB}};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    must(section && bits);
    std::memset(bits, 0x55, size_t(layout.row_bytes) * layout.height);
    DeleteObject(section);
  };
#else
  (void)layout;
  return nullptr;
#endif
}

// Every row, or (the table of colour types) the decoder into a store made once and the load.
enum class Rows { all, decoder_and_load };

void bench_png(const char* name, const Png& png, const FileLoad& load, Rows rows = Rows::all) {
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
  if (rows == Rows::decoder_and_load) {
    if (load) {
      row("LoadImage of the file", load(png.file, name));
      row("a new DIB section of its size written whole", fresh_section(store.layout()));
    }
    return;
  }
  row("decoder into fresh buffers", [&] {
    DecodedImage image;
    must(decode_png(png.file.data(), png.file.size(), &image).ok());
  });
  if (load) {
    row("LoadImage of the file", load(png.file, name));
    row("a new DIB section of its size written whole", fresh_section(store.layout()));
  }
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
  auto photo_of = [&](uint32_t width, uint32_t height) {
    Bytes photo(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t* p = &photo[(size_t(y) * width + x) * 3];
        p[0] = uint8_t((x / 8 + y / 16) + noise());
        p[1] = uint8_t((x / 4) ^ (y / 8)) + uint8_t(noise());
        p[2] = uint8_t(y / 8 + noise());
      }
    }
    return photo;
  };
  const Bytes photo = photo_of(kSide, kSide);
  Bytes flat(size_t(kSide) * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) flat[size_t(y) * kSide + x] = uint8_t(((x / 256) + (y / 128) * 3) % 7);
  }
  Bytes plte;
  for (int i = 0; i < 7; ++i) plte.insert(plte.end(), {uint8_t(i * 30), uint8_t(200 - i * 20), uint8_t(i * 11)});
  bench_png("photographic", kzbench::encode_png({kSide, kSide, 2, 8, false, RowFilter::paeth, photo, {}}), load);
  bench_png("flat", kzbench::encode_png({kSide, kSide, 3, 8, false, RowFilter::none, flat, plte}), load);

  // Every colour type and depth at 3000 x 2000, plain and interlaced: photographic samples
  // filtered as encoders choose, and small depths (drawings, icons) in flat areas unfiltered.
  {
    constexpr uint32_t kWidth = 3000, kHeight = 2000;
    const Bytes rgb = photo_of(kWidth, kHeight);
    auto grey_of = [&](int depth) {
      Bytes samples;
      for (size_t i = 0; i < rgb.size(); i += 3) {
        const uint32_t level = (rgb[i] * 2u + rgb[i + 1] * 5u + rgb[i + 2]) / 8;
        if (depth == 16) {
          samples.push_back(uint8_t(level));
          samples.push_back(uint8_t(noise() << 4));
        } else {
          samples.push_back(uint8_t(level >> (8 - depth)));
        }
      }
      return samples;
    };
    auto wide = [&](const Bytes& eight) {
      Bytes samples;
      for (uint8_t v : eight) samples.insert(samples.end(), {v, uint8_t(noise() << 4)});
      return samples;
    };
    auto areas_of = [&](int depth) {
      Bytes samples(size_t(kWidth) * kHeight);
      for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
          samples[size_t(y) * kWidth + x] = uint8_t(((x / 200) + (y / 100) * 3) % (1u << depth));
        }
      }
      return samples;
    };
    Bytes palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    struct Kind {
      const char* name;
      uint8_t colour_type, depth;
      bool interlaced;
      RowFilter filter;
      Bytes samples;
    };
    const Kind kinds[] = {
        {"grey 8-bit", 0, 8, false, RowFilter::adaptive, grey_of(8)},
        {"grey 8-bit, Paeth rows", 0, 8, false, RowFilter::paeth, grey_of(8)},
        {"grey 16-bit", 0, 16, false, RowFilter::adaptive, grey_of(16)},
        {"grey 4-bit areas", 0, 4, false, RowFilter::none, areas_of(4)},
        {"grey 1-bit areas", 0, 1, false, RowFilter::none, areas_of(1)},
        {"RGB 8-bit", 2, 8, false, RowFilter::adaptive, rgb},
        {"RGB 16-bit", 2, 16, false, RowFilter::adaptive, wide(rgb)},
        {"palette 8-bit", 3, 8, false, RowFilter::adaptive, grey_of(8)},
        {"palette 4-bit areas", 3, 4, false, RowFilter::none, areas_of(4)},
        {"palette 2-bit areas", 3, 2, false, RowFilter::none, areas_of(2)},
        {"palette 1-bit areas", 3, 1, false, RowFilter::none, areas_of(1)},
        {"Adam7 grey 8-bit", 0, 8, true, RowFilter::adaptive, grey_of(8)},
        {"Adam7 RGB 8-bit", 2, 8, true, RowFilter::adaptive, rgb},
        {"Adam7 palette 8-bit", 3, 8, true, RowFilter::adaptive, grey_of(8)},
        {"Adam7 palette 2-bit areas", 3, 2, true, RowFilter::none, areas_of(2)},
    };
    for (const Kind& kind : kinds) {
      const Bytes colours =
          kind.colour_type == 3 ? Bytes(palette.begin(), palette.begin() + 3 * (1 << kind.depth)) : Bytes();
      bench_png(kind.name,
                kzbench::encode_png({kWidth, kHeight, kind.colour_type, kind.depth, kind.interlaced, kind.filter,
                                     kind.samples, colours}),
                load, Rows::decoder_and_load);
    }
  }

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
