/*
 * Turns the set bits of the drive mask into root paths in letter order; bit 2 gives "C:\".
 */
#include "storage/files/volume_listing.h"

namespace kz {

void VolumeListing::reset() {
  drives_ = GetLogicalDrives();
  letter_ = 0;
}

bool VolumeListing::next(std::wstring* volume) {
  for (; letter_ < 26; ++letter_) {
    if (drives_ & (1u << letter_)) {
      *volume = std::wstring(1, static_cast<wchar_t>(L'A' + letter_)) + L":\\";
      // The return skips the loop's own increment.
      ++letter_;
      return true;
    }
  }
  return false;
}

}  // namespace kz
