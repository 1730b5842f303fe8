/*
 * Passes sizes, positions and raw bytes straight through to an IStream. The four size and position
 * methods hand back the stream's HRESULT, while the two transfers reduce the outcome to one bool.
 * No position is cached, so whoever else moves the same IStream also moves this one.
 */
#include "storage/streams/adaptor_stream.h"

namespace kz {

CAdaptorStream::CAdaptorStream(Module* module, Ref<IStream> stream, uint8_t flag)
    : SeekableStream(module, flag), stream_(std::move(stream)) {}

HRESULT CAdaptorStream::size(uint64_t* result) const {
  STATSTG stat{};
  HRESULT hr = stream_->Stat(&stat, STATFLAG_NONAME);
  if (SUCCEEDED(hr)) *result = stat.cbSize.QuadPart;
  return hr;
}

HRESULT CAdaptorStream::position(uint64_t* result) const {
  // A seek of zero bytes from the current place moves nothing but reports the position.
  LARGE_INTEGER zero{};
  ULARGE_INTEGER at{};
  HRESULT hr = stream_->Seek(zero, STREAM_SEEK_CUR, &at);
  if (SUCCEEDED(hr)) *result = at.QuadPart;
  return hr;
}

HRESULT CAdaptorStream::move_to(uint64_t position) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(position);
  return stream_->Seek(to, STREAM_SEEK_SET, nullptr);
}

HRESULT CAdaptorStream::resize_to(uint64_t size) {
  ULARGE_INTEGER to;
  to.QuadPart = size;
  return stream_->SetSize(to);
}

bool CAdaptorStream::read_all(void* out, uint32_t size) {
  ULONG read = 0;
  // IStream may report success after moving fewer bytes, so the count decides too.
  return SUCCEEDED(stream_->Read(out, size, &read)) && read == size;
}

bool CAdaptorStream::write_all(const void* in, uint32_t size) {
  ULONG written = 0;
  return SUCCEEDED(stream_->Write(in, size, &written)) && written == size;
}

}  // namespace kz
