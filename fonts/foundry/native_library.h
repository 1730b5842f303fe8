#pragma once
// The Win32 fonts of the system as families and faces, enumerated once for the
// process, with a memory device context for measuring and the one Win32 font
// last made from a handle.
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

#include "module/unique.h"

namespace kz {

struct NativeFamily {
  char name[LF_FACESIZE] = {};
  uint16_t first_char = 0, last_char = 0;
  uint16_t faces = 0;
};

// flags: 1 regular, 2 bold, 4 italic, 8 bold italic; the family code in bits 5 to 8.
struct NativeFace {
  uint16_t family = 0;
  uint16_t default_height = 0;  // 0: scalable
  uint32_t flags = 0;
};

constexpr uint32_t kFaceFixedPitch = 0x200;

class NativeLibrary {
 public:
  static NativeLibrary& instance();
  const std::vector<NativeFamily>& families();
  const std::vector<NativeFace>& faces();
  // The face of a local handle (bits 12-23), or null.
  const NativeFace* face(long handle);
  // The Win32 font of a local handle (kept until another handle is asked for).
  HFONT font(long handle);
  HDC measuring_dc();
  void rescan();

 private:
  void enumerate();
  void drop_font();
  bool enumerated_ = false;
  std::vector<NativeFamily> families_;
  std::vector<NativeFace> faces_;
  UniqueMemoryDc dc_;
  UniqueFont font_;  // after the context it may be selected into, so it goes first
  long font_handle_ = -1;
};

}  // namespace kz
