#pragma once
// What drawing code learnt about a canvas's device context by asking GDI, kept by the
// canvas until its device context changes (attach, the DC put): some answers cost far
// more than the drawing itself (under Wine, the bits per pixel of a display device
// context take some 70-140 us, a text line written into a DIB section about 1 us).
#include <windows.h>

namespace kz {

struct DeviceFacts {
  // The DIB section last found selected into the device context and the order of its
  // rows, probed through the device context: +1 top-down, -1 bottom-up, 0 not known.
  HGDIOBJ section = nullptr;
  const void* section_bits = nullptr;
  int section_width = 0, section_height = 0, row_order = 0;
  // Bits per pixel of a device context that is not a memory one (0 not asked yet), with
  // the display changes counted and the palette capability seen when it was asked.
  int depth = 0;
  unsigned display_changes = 0;
  int palette_caps = 0;
};

// Counts display mode changes (WM_DISPLAYCHANGE, which the shell's windows receive), so that
// kept depths are asked again after one.
void note_display_change();
unsigned display_changes();

}  // namespace kz
