#pragma once
// The palette operations as the module's own classes call them.
#include <windows.h>

#include "kzcore.h"

namespace kz {

struct IPaletteInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_NumEntries(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PaletteEntry(short index, long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PaletteEntry(short index, long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNearestPaletteIndex(long color, short* index) = 0;
  // Makes room for count entries; their values are not set.
  virtual HRESULT STDMETHODCALLTYPE SetEntryCount(short count) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IPaletteInternal, 0x6FD90BCF, 0x317E, 0x4A4B, 0x91, 0x90, 0xAF, 0x52, 0x61, 0x38, 0xB9, 0x13)
