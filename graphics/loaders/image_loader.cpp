#include "graphics/loaders/image_loader.h"

#include <cstring>
#include <string>

#include "graphics/loaders/bmp_decoder.h"
#include "graphics/loaders/png_decoder.h"
#include "graphics/loaders/rgx_decoder.h"
#include "storage/files/process_error_report.h"

namespace kz {

namespace {

constexpr char kNoFileBuffer[] = "Could not access file buffer";

std::wstring wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// The failure as error information of IImageLoader and as a report to the process.
HRESULT report(const WCHAR* source, HRESULT code, const char* message) {
  std::wstring description = wide(message);
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    create->SetGUID(IID_IImageLoader);
    create->SetSource(const_cast<LPOLESTR>(source));
    create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  }
  report_process_error(source, code, description);
  return code;
}

// The PNG reader gives every failure as E_FAIL with its text; the others tell the kinds apart.
HRESULT code_of(const WCHAR* source, loaders::DecodeStatus status) {
  if (wcscmp(source, CPngLoader::kSource) == 0) return E_FAIL;
  switch (status) {
    case loaders::DecodeStatus::unsupported_depth: return E_UNEXPECTED;
    case loaders::DecodeStatus::out_of_memory: return E_OUTOFMEMORY;
    default: return E_FAIL;
  }
}

}  // namespace

HRESULT load_mapped(IMemoryMappedFile* file, const WCHAR* source,
                    loaders::DecodeResult (*decode)(const uint8_t*, size_t, loaders::DecodedImage*), long* surface,
                    long* width, long* height, long* rowBytes, long* depth, long* redMask, long* greenMask,
                    long* blueMask, long* palette, long* transparentColor) {
  if (!surface || !width || !height || !rowBytes || !depth || !redMask || !greenMask || !blueMask || !palette ||
      !transparentColor) {
    return E_POINTER;
  }
  *surface = *width = *height = *rowBytes = *depth = *redMask = *greenMask = *blueMask = *palette = 0;
  *transparentColor = -1;
  if (!file) return E_POINTER;
  LONG address = 0, size = 0;
  if (FAILED(file->get_ptr(&address)) || FAILED(file->get_Size(&size)) || !address || size <= 0) {
    return report(source, E_FAIL, kNoFileBuffer);
  }
  loaders::DecodedImage image;
  loaders::DecodeResult result =
      decode(reinterpret_cast<const uint8_t*>(static_cast<INT_PTR>(address)), static_cast<size_t>(size), &image);
  if (!result.ok()) return report(source, code_of(source, result.status), result.message);
  *surface = static_cast<long>(reinterpret_cast<INT_PTR>(image.pixels.release()));
  *palette = static_cast<long>(reinterpret_cast<INT_PTR>(image.palette.release()));
  *width = static_cast<long>(image.width);
  *height = static_cast<long>(image.height);
  *rowBytes = static_cast<long>(image.row_bytes);
  *depth = image.depth;
  *redMask = static_cast<long>(image.red_mask);
  *greenMask = static_cast<long>(image.green_mask);
  *blueMask = static_cast<long>(image.blue_mask);
  if (image.transparent) {
    const uint32_t rgb = image.transparent_rgb;  // 0x00RRGGBB to 0x00BBGGRR
    *transparentColor = static_cast<long>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  }
  return S_OK;
}

loaders::DecodeResult CBmpLoader::decode(const uint8_t* data, size_t size, loaders::DecodedImage* image) {
  return loaders::decode_bmp(data, size, image);
}
loaders::DecodeResult CRgxLoader::decode(const uint8_t* data, size_t size, loaders::DecodedImage* image) {
  return loaders::decode_rgx(data, size, image);
}
loaders::DecodeResult CPngLoader::decode(const uint8_t* data, size_t size, loaders::DecodedImage* image) {
  return loaders::decode_png(data, size, image);
}

}  // namespace kz
