/*
 * Stores a resizable table of colours and finds the entry nearest to a given colour. SetEntryCount
 * replaces the storage and sets the count that bounds every indexed access; assign builds on it to
 * load a whole table, and create_screen_palette uses assign to wrap the system colours in a new
 * object.
 */
#include "graphics/image/palette.h"

#include <algorithm>
#include <new>

#include "graphics/image/dib_section.h"

namespace kz {

namespace {

// Squared distance between a Win32 colour (0x00BBGGRR) and a palette entry (0x00RRGGBB).
long distance(uint32_t color, uint32_t entry) {
  // Red is the low byte of color but the third byte of entry, so 0x000000FF and 0x00FF0000 are
  // both pure red, at distance 0.
  long dr = long(color & 0xFF) - long((entry >> 16) & 0xFF);
  long dg = long((color >> 8) & 0xFF) - long((entry >> 8) & 0xFF);
  long db = long((color >> 16) & 0xFF) - long(entry & 0xFF);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

// The source must not be this palette's own table, because SetEntryCount frees that before the
// copy.
bool CPalette::assign(const uint32_t* entries, short count) {
  if (FAILED(SetEntryCount(count))) return false;
  std::copy(entries, entries + count, entries_.get());
  return true;
}

STDMETHODIMP CPalette::get_NumEntries(short* result) {
  if (!result) return E_POINTER;
  *result = count_;
  return S_OK;
}

STDMETHODIMP CPalette::get_PaletteEntry(short index, long* result) {
  if (!result) return E_POINTER;
  if (!valid(index)) return E_INVALIDARG;
  *result = static_cast<long>(entries_[index]);
  return S_OK;
}

STDMETHODIMP CPalette::put_PaletteEntry(short index, long value) {
  if (!valid(index)) return E_INVALIDARG;
  entries_[index] = static_cast<uint32_t>(value);
  return S_OK;
}

// The entry closest to color (a Win32 colour); an empty palette leaves index alone.
STDMETHODIMP CPalette::GetNearestPaletteIndex(long color, short* index) {
  if (!index) return E_POINTER;
  if (count_ == 0) return S_OK;
  short best = 0;
  for (short i = 1; i < count_; ++i) {
    // The strict comparison keeps the lowest index when several entries are equally close.
    if (distance(color, entries_[i]) < distance(color, entries_[best])) best = i;
  }
  *index = best;
  return S_OK;
}

STDMETHODIMP CPalette::SetEntryCount(short count) {
  if (count < 0) return E_INVALIDARG;
  // A count of zero still allocates one element, so a null pointer can only mean lack of memory.
  // The old table stays in use until the new one exists.
  std::unique_ptr<uint32_t[]> entries(new (std::nothrow) uint32_t[count > 0 ? count : 1]);
  if (!entries) return E_OUTOFMEMORY;
  entries_ = std::move(entries);
  count_ = count;
  return S_OK;
}

HRESULT create_screen_palette(Module* module, IPalette** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  RGBQUAD colors[256];
  screen_palette(colors);
  uint32_t entries[256];
  for (int i = 0; i < 256; ++i) {
    entries[i] = (uint32_t{colors[i].rgbRed} << 16) | (uint32_t{colors[i].rgbGreen} << 8) | colors[i].rgbBlue;
  }
  Ref<IPalette> palette;
  HRESULT hr = create_object<CPalette>(module, nullptr, IID_IPalette, palette.put_void());
  if (FAILED(hr)) return hr;
  // On failure the Ref drops the half-made palette; on success detach passes its reference to the
  // caller.
  if (!static_cast<CPalette*>(palette.get())->assign(entries, 256)) return E_OUTOFMEMORY;
  *result = palette.detach();
  return S_OK;
}

}  // namespace kz
