#pragma once
// A stream over a Win32 file handle that stays the caller's to close.
#include <windows.h>

#include "kzcore.h"
#include "storage/streams/seekable_stream.h"

namespace kz {

class CFileHandleStream : public SeekableStream<CFileHandleStream> {
 public:
  // Access flags besides read-only: 0 writable, 1 when the file could not be asked.
  static constexpr uint8_t kWritable = 0;
  static constexpr uint8_t kAccessUnknown = 1;

  CFileHandleStream(Module* module, HANDLE file);

 private:
  friend class SeekableStream<CFileHandleStream>;
  HRESULT size(uint64_t* result) const;
  HRESULT position(uint64_t* result) const;
  HRESULT move_to(uint64_t position);
  // The position stays where it was, or at the new end when that is nearer.
  HRESULT resize_to(uint64_t size);
  bool read_all(void* out, uint32_t size);
  bool write_all(const void* in, uint32_t size);

  HANDLE file_;
};

}  // namespace kz
