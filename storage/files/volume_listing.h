#pragma once
// The drives of the logical drive mask, as root paths ("C:\"), one per call.
#include <windows.h>

#include <string>

namespace kz {

class VolumeListing {
 public:
  VolumeListing() { reset(); }
  // False after the last drive.
  bool next(std::wstring* volume);
  // Reads the mask again, so drives that came or went since are seen.
  void reset();

 private:
  DWORD drives_ = 0;
  int letter_ = 0;
};

}  // namespace kz
