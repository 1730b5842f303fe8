#pragma once
// A database grows on a disk that it fills while another program reads it: where the new
// content fits beside the old, and where it does not. The engine's tests and the manager's
// ask the same cases of their own layer.
namespace kz::pdb::testing {

constexpr int kFilledDiskKilobytes = 512;
constexpr int kFilledDiskRecords = 150;  // before the save, of about kFilledDiskPadding bytes each
constexpr int kFilledDiskPadding = 1000;

struct DiskFillCase {
  const char* what;
  int added_records;  // of the same size
  bool saved;
};

inline constexpr DiskFillCase kDiskFillCases[] = {
    {"the new content fits beside the old", 150, true},
    {"the new content does not fit beside the old", 250, false},
};

}  // namespace kz::pdb::testing
