#pragma once
// The entries of one directory whose names start and end as asked, one per call, in
// the order of the Win32 directory listing.
#include <windows.h>

#include <string>

#include "module/unique.h"

namespace kz {

enum class EntryKind { File, Directory };
enum class ListedName { EntryOnly, FullPath };

struct ListingFilter {
  std::wstring directory;  // ends in a backslash
  std::wstring name_prefix;
  std::wstring name_suffix;
};

class DirectoryListing {
 public:
  DirectoryListing(ListingFilter filter, EntryKind kind, ListedName form);

  EntryKind kind() const { return kind_; }
  // False at the end of the listing.
  bool next(std::wstring* name);
  void reset();

 private:
  bool advance();
  bool current_matches() const;

  ListingFilter filter_;
  EntryKind kind_;
  ListedName form_;
  UniqueFindHandle search_;
  bool started_ = false;
  WIN32_FIND_DATAW entry_ = {};
};

}  // namespace kz
