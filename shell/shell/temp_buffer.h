#pragma once
// The shell's buffer for double-buffered drawing: one image at least as large as the
// paint canvases asked for. Its canvas draws with the paint canvas's shift and clip,
// and an area of it is copied back to the paint canvas when the drawing is done.
#include <windows.h>

#include "kzcore.h"
#include "module/ref.h"

namespace kz {

class Module;

class TempBuffer {
 public:
  TempBuffer() = default;
  ~TempBuffer();
  TempBuffer(const TempBuffer&) = delete;
  TempBuffer& operator=(const TempBuffer&) = delete;

  HRESULT canvas_for(Module* module, ICanvas* paint, ICanvas** temp);
  // The area is in drawing coordinates of both canvases; the paint canvas's clip
  // rectangle limits what is copied.
  HRESULT copy_back(ICanvas* paint, ICanvas* temp, short left, short top, short width, short height);

 private:
  HRESULT grow(Module* module, ICanvas* paint, short width, short height);
  void reset();

  Ref<IImage> image_;
  Ref<ICanvas> canvas_;
  short width_ = 0, height_ = 0;
};

}  // namespace kz
