#pragma once
// What the audio buffers call on the audio manager that made them.
#include <windows.h>
#include <unknwn.h>

namespace kz {

struct IAudioBufferInternal;

struct IAudioManagerInternal : IUnknown {
  virtual unsigned char STDMETHODCALLTYPE master_volume() = 0;
  // The manager keeps, without holding them, the buffers whose volume it must re-apply.
  virtual void STDMETHODCALLTYPE add_buffer(IAudioBufferInternal* buffer) = 0;
  virtual void STDMETHODCALLTYPE remove_buffer(IAudioBufferInternal* buffer) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IAudioManagerInternal, 0x5e0b7c2a, 0x8d41, 0x4f3e, 0x9a, 0x6c, 0x21, 0x7d, 0x03, 0xb8, 0x4e, 0x95)
