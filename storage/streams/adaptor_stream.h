#pragma once
// A basic stream over another object's OLE stream, so that anything offering
// IStream can carry typed values.
#include <windows.h>
#include <objidl.h>

#include "kzcore.h"
#include "module/ref.h"
#include "storage/streams/seekable_stream.h"

namespace kz {

class CAdaptorStream : public SeekableStream<CAdaptorStream> {
 public:
  CAdaptorStream(Module* module, Ref<IStream> stream, uint8_t flag);

 private:
  friend class SeekableStream<CAdaptorStream>;
  HRESULT size(uint64_t* result) const;
  HRESULT position(uint64_t* result) const;
  HRESULT move_to(uint64_t position);
  HRESULT resize_to(uint64_t size);
  bool read_all(void* out, uint32_t size);
  bool write_all(const void* in, uint32_t size);

  Ref<IStream> stream_;
};

}  // namespace kz
