#pragma once
// What the audio manager calls on the audio buffers it made.
#include <windows.h>
#include <unknwn.h>

namespace kz {

struct IAudioBufferInternal : IUnknown {
  // The result of making the buffer: S_OK, or E_OUTOFMEMORY when its blocks could not be had.
  virtual HRESULT STDMETHODCALLTYPE creation_status() = 0;
  // Sets the device's volume from the master volume, the system's and the buffer's own.
  virtual HRESULT STDMETHODCALLTYPE apply_output_volume() = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IAudioBufferInternal, 0xa91c4df0, 0x3f11, 0x4582, 0xba, 0x1c, 0x1f, 0xf2, 0xab, 0xd5, 0xe7, 0x32)
