#pragma once
// A table of colours (0x00RRGGBB) of an 8-bit image or of the screen.
#include <cstdint>
#include <memory>

#include "graphics/image/palette_internal.h"
#include "module/object.h"

namespace kz {

class CPalette : public IPaletteInternal,
                 public ObjectBase,
                 public Dispatch<IPalette>,
                 public ErrorSupport<IPalette>,
                 public ClassInformation<CPalette, IPaletteInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CPalette> kInterfaces[] = {
      {IID_IUnknown, as<CPalette, IPaletteInternal>},
      {__uuidof(IPaletteInternal), as<CPalette, IPaletteInternal>},
      {IID_IDispatch, as<CPalette, IPalette>},
      {IID_IPalette, as<CPalette, IPalette>},
      {IID_ISupportErrorInfo, as<CPalette, ISupportErrorInfo>},
      {IID_IClassInformation, as<CPalette, IClassInformation>},
  };
  explicit CPalette(Module* module) : ObjectBase(module) {}

  // Takes count entries; false when there is no memory for them.
  bool assign(const uint32_t* entries, short count);
  const uint32_t* entries() const { return entries_.get(); }

  // IPaletteInternal and IPalette
  STDMETHODIMP get_NumEntries(short* result) override;
  STDMETHODIMP get_PaletteEntry(short index, long* result) override;
  STDMETHODIMP put_PaletteEntry(short index, long value) override;
  STDMETHODIMP GetNearestPaletteIndex(long color, short* index) override;
  STDMETHODIMP SetEntryCount(short count) override;

 private:
  bool valid(short index) const { return index >= 0 && index < count_; }
  short count_ = 0;
  std::unique_ptr<uint32_t[]> entries_;
};

// A new palette of the screen's 256 colours (the halftone set where the screen has no palette).
HRESULT create_screen_palette(Module* module, IPalette** result);

}  // namespace kz
