/*
 * Runs a picture decoder over a file's bytes and turns its result into an HRESULT. Bytes come
 * either straight from the caller, with a sink to fill, or from a mapped file, whose decoded
 * buffers are handed out as addresses. Decoder failures on both paths go through outcome and
 * report, which set the thread's error information and notify the process reporter.
 */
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

// Widens each char by itself, with no code page, so messages have to be plain ASCII.
std::wstring wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// The failure as error information of IImageLoader and as a report to the process.
HRESULT report(const WCHAR* source, HRESULT code, const char* message) {
  std::wstring description = wide(message);
  ICreateErrorInfo* create = nullptr;
  // Error information is optional here: if it cannot be created, the process report and the
  // returned code still go out.
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    create->SetGUID(IID_IImageLoader);
    create->SetSource(const_cast<LPOLESTR>(source));
    create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      SetErrorInfo(0, info);
      // SetErrorInfo holds its own reference, so the local one is given up.
      info->Release();
    }
    create->Release();
  }
  report_process_error(source, code, description);
  return code;
}

// The PNG reader gives every failure as E_FAIL with its text; the others tell the kinds apart.
HRESULT code_of(const WCHAR* source, loaders::DecodeStatus status) {
  // Compares the text of the name, so this must come before the switch: an oversized PNG gives
  // E_FAIL, an oversized BMP E_OUTOFMEMORY.
  if (wcscmp(source, CPngLoader::kSource) == 0) return E_FAIL;
  switch (status) {
    case loaders::DecodeStatus::unsupported_depth: return E_UNEXPECTED;
    case loaders::DecodeStatus::out_of_memory: return E_OUTOFMEMORY;
    default: return E_FAIL;
  }
}

// The mapped file's bytes; a failure is reported.
HRESULT mapped_bytes(IMemoryMappedFile* file, const WCHAR* source, const uint8_t** data, size_t* size) {
  if (!file) return E_POINTER;
  LONG address = 0, length = 0;
  // A negative length has to be refused before the cast to size_t, which would make it huge.
  if (FAILED(file->get_ptr(&address)) || FAILED(file->get_Size(&length)) || !address || length <= 0) {
    return report(source, E_FAIL, kNoFileBuffer);
  }
  *data = reinterpret_cast<const uint8_t*>(static_cast<INT_PTR>(address));
  *size = static_cast<size_t>(length);
  return S_OK;
}

HRESULT outcome(const WCHAR* source, const loaders::DecodeResult& result) {
  return result.ok() ? S_OK : report(source, code_of(source, result.status), result.message);
}

}  // namespace

HRESULT load_into(const uint8_t* data, size_t size, const WCHAR* source, loaders::Decoder decode,
                  loaders::ImageSink* sink) {
  // A null sink is a caller's mistake and returns without a report; empty data counts as a failed
  // load and is reported.
  if (!sink) return E_POINTER;
  if (!data || size == 0) return report(source, E_FAIL, kNoFileBuffer);
  return outcome(source, decode(data, size, sink));
}

HRESULT load_to_buffers(IMemoryMappedFile* file, const WCHAR* source, loaders::Decoder decode, long* surface,
                        long* width, long* height, long* rowBytes, long* depth, long* redMask, long* greenMask,
                        long* blueMask, long* palette) {
  // All pointers are checked before any is written; the outputs are then zeroed, so every later
  // failure leaves them zero.
  if (!surface || !width || !height || !rowBytes || !depth || !redMask || !greenMask || !blueMask || !palette) {
    return E_POINTER;
  }
  *surface = *width = *height = *rowBytes = *depth = *redMask = *greenMask = *blueMask = *palette = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  HRESULT hr = mapped_bytes(file, source, &data, &size);
  if (FAILED(hr)) return hr;
  // Owns the buffers until release() below; from then on the caller must free them with delete[].
  // A 24-bit BMP of 3 x 2 pixels arrives with depth 16, rowBytes 8 (6 bytes padded to 4) and a
  // zero palette.
  loaders::DecodedImage image;
  hr = outcome(source, loaders::decode_to_buffers(decode, data, size, &image));
  if (FAILED(hr)) return hr;
  *surface = static_cast<long>(reinterpret_cast<INT_PTR>(image.pixels.release()));
  *palette = static_cast<long>(reinterpret_cast<INT_PTR>(image.palette.release()));
  *width = static_cast<long>(image.width);
  *height = static_cast<long>(image.height);
  *rowBytes = static_cast<long>(image.row_bytes);
  *depth = image.depth;
  *redMask = static_cast<long>(image.red_mask);
  *greenMask = static_cast<long>(image.green_mask);
  *blueMask = static_cast<long>(image.blue_mask);
  return S_OK;
}

// Static, so that it can be passed as a plain loaders::Decoder; the type of sink picks the
// overload that writes into a sink.
loaders::DecodeResult CBmpLoader::decode(const uint8_t* data, size_t size, loaders::ImageSink* sink) {
  return loaders::decode_bmp(data, size, sink);
}
loaders::DecodeResult CRgxLoader::decode(const uint8_t* data, size_t size, loaders::ImageSink* sink) {
  return loaders::decode_rgx(data, size, sink);
}
loaders::DecodeResult CPngLoader::decode(const uint8_t* data, size_t size, loaders::ImageSink* sink) {
  return loaders::decode_png(data, size, sink);
}

}  // namespace kz
