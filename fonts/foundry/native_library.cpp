/*
 * Lists the system's fonts through two nested GDI enumerations: add_family pushes each new family
 * and starts a second enumeration, whose add_face appends faces and counts them on that family.
 * The lists are filled on first use. Afterwards a handle leads to a face, the face to its family's
 * name, and the name with the handle's size and style bits to a Win32 font, of which one is
 * cached.
 */
#include "fonts/foundry/native_library.h"

#include <cstring>

namespace kz {

namespace {

constexpr size_t kMaxFaces = 0x1000;  // the face index has 12 bits

long family_code(BYTE pitch_and_family) {
  // The high four bits hold the family and the low ones the pitch: a variable pitch Swiss face,
  // 0x22, is matched as 0x20 and gives 5.
  switch (pitch_and_family & 0xF0) {
    case FF_ROMAN: return 3;
    case FF_SWISS: return 5;
    case FF_MODERN: return 2;
    case FF_SCRIPT: return 4;
    case FF_DECORATIVE: return 1;
    default: return 0;
  }
}

// Lives on the stack of enumerate() and reaches both callbacks through LPARAM, which works because
// GDI calls them before EnumFontFamiliesA returns.
struct Enumeration {
  NativeLibrary* library;
  std::vector<NativeFamily>* families;
  std::vector<NativeFace>* faces;
  HDC dc;
};

int CALLBACK add_face(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD type, LPARAM data) {
  Enumeration* e = reinterpret_cast<Enumeration*>(data);
  NativeFamily& family = e->families->back();
  // Returning 0 would stop the enumeration, so skipped faces return 1 too. A face at index 0x1000
  // would need bit 24 of a handle, beyond the local part.
  if (std::strncmp(font->lfFaceName, family.name, LF_FACESIZE) != 0 || e->faces->size() >= kMaxFaces) return 1;
  NativeFace face;
  face.family = static_cast<uint16_t>(e->families->size() - 1);
  // The mask keeps the height within the ten bits a handle has for the pixel size.
  face.default_height = (type & RASTER_FONTTYPE) ? static_cast<uint16_t>(metrics->tmHeight & 0x3FF) : 0;
  bool bold = font->lfWeight >= FW_BOLD, italic = font->lfItalic != 0;
  face.flags = bold ? (italic ? 8 : 2) : (italic ? 4 : 1);
  // A bold upright Swiss face gets 2 | 5 << 5, which is 0xA2.
  face.flags |= static_cast<uint32_t>(family_code(font->lfPitchAndFamily)) << 5;
  // Derived from the pitch bits: TMPF_FIXED_PITCH set means variable pitch.
  if (!(metrics->tmPitchAndFamily & TMPF_FIXED_PITCH)) face.flags |= kFaceFixedPitch;
  e->faces->push_back(face);
  family.faces++;
  return 1;
}

int CALLBACK add_family(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD, LPARAM data) {
  Enumeration* e = reinterpret_cast<Enumeration*>(data);
  if (font->lfFaceName[0] == '@') return 1;  // vertical forms of the same faces
  for (const NativeFamily& known : *e->families) {
    if (std::strncmp(known.name, font->lfFaceName, LF_FACESIZE) == 0) return 1;
  }
  NativeFamily family;
  std::memcpy(family.name, font->lfFaceName, LF_FACESIZE - 1);  // the last byte stays 0
  family.first_char = static_cast<uint8_t>(metrics->tmFirstChar);
  family.last_char = static_cast<uint8_t>(metrics->tmLastChar);
  // Pushed before the nested enumeration because add_face takes the last family as its own.
  e->families->push_back(family);
  EnumFontFamiliesA(e->dc, family.name, add_face, data);
  // No face refers to a family without faces, and it is the last one, so removing it leaves the
  // other indices right.
  if (e->families->back().faces == 0) e->families->pop_back();
  return 1;
}

}  // namespace

NativeLibrary& NativeLibrary::instance() {
  static NativeLibrary library;
  return library;
}

HDC NativeLibrary::measuring_dc() {
  if (!dc_) dc_.reset(CreateCompatibleDC(nullptr));
  return dc_.get();
}

void NativeLibrary::enumerate() {
  // Set even when no device context can be made; the lists then stay empty until rescan().
  enumerated_ = true;
  HDC dc = measuring_dc();
  if (!dc) return;
  Enumeration e = {this, &families_, &faces_, dc};
  EnumFontFamiliesA(dc, nullptr, add_family, reinterpret_cast<LPARAM>(&e));
}

const std::vector<NativeFamily>& NativeLibrary::families() {
  if (!enumerated_) enumerate();
  return families_;
}

const std::vector<NativeFace>& NativeLibrary::faces() {
  if (!enumerated_) enumerate();
  return faces_;
}

const NativeFace* NativeLibrary::face(long handle) {
  size_t index = static_cast<size_t>(handle >> 12 & 0xFFF);
  return index < faces().size() ? &faces_[index] : nullptr;
}

void NativeLibrary::drop_font() {
  font_.reset();
  // Masked handles are never negative, so -1 matches none of them.
  font_handle_ = -1;
}

// Handle 0x3C10 means face 3, bold (0x800) and italic (0x400), 16 pixels high. An unknown face
// gives null and leaves the cached font alone; another valid handle replaces it, so callers must
// not hold on to the result.
HFONT NativeLibrary::font(long handle) {
  handle &= 0xFFFFFF;
  if (font_ && font_handle_ == handle) return font_.get();
  const NativeFace* f = face(handle);
  if (!f) return nullptr;
  drop_font();
  LOGFONTA logfont = {};
  logfont.lfHeight = handle & 0x3FF;
  logfont.lfWeight = handle & 0x800 ? FW_BOLD : FW_NORMAL;
  logfont.lfItalic = handle & 0x400 ? TRUE : FALSE;
  logfont.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(logfont.lfFaceName, families_[f->family].name, LF_FACESIZE);
  font_.reset(CreateFontIndirectA(&logfont));
  // A failed creation leaves the handle at -1, and the next call tries again.
  if (font_) font_handle_ = handle;
  return font_.get();
}

void NativeLibrary::rescan() {
  // The same handle may name another face after the new enumeration, so the cached font cannot
  // stay.
  drop_font();
  families_.clear();
  faces_.clear();
  enumerate();
}

}  // namespace kz
