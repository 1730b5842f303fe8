#pragma once
// Image creation as the shell calls it (the shell's CreateImage, CreateCompatibleImage
// and CreateImageFromDevice forward here). Reached through Module::ImageFactory.
#include <windows.h>
#include <cstdint>

#include "kzcore.h"

namespace kz {

struct IImageFactoryInternal : public IUnknown {
  // A blank image of the given depth (1, 2, 4, 8, 16, 24 or 32 bits per pixel);
  // the masks describe 16- and 32-bit pixels. Bad sizes or depths give E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE CreateImage(short width, short height, short bitDepth, uint8_t indexed,
                                                long redMask, long greenMask, long blueMask, IImage** result) = 0;
  // A blank image at the depth of canvas's device.
  virtual HRESULT STDMETHODCALLTYPE CreateCompatibleImage(short width, short height, IUnknown* canvas,
                                                          IImage** result) = 0;
  // A 24-bit copy of a device bitmap; the bitmap stays the caller's.
  virtual HRESULT STDMETHODCALLTYPE CreateImageFromDevice(HBITMAP deviceBitmap, IImage** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE image(ImageFactoryIdConstants id, IImage** result) = 0;
  // A 24-bit image of a picture file read by the system's picture loader; path is a full path.
  virtual HRESULT STDMETHODCALLTYPE LoadPicture(const WCHAR* path, IImage** result) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IImageFactoryInternal, 0xBF757638, 0x04F7, 0x40B8, 0x99, 0xF2, 0xF2, 0x95, 0xB5, 0x35, 0x9E, 0x19)
