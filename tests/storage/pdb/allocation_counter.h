#pragma once
// Counts the program's allocations while a Counting scope is alive. The program
// that links allocation_counter.cpp replaces the global allocation functions, so it
// stands alone: the other engine tests keep the sanitizer's own new/delete checks.
#include <cstddef>

namespace kz::pdb::testing {

class Counting {
 public:
  Counting();
  ~Counting();
  Counting(const Counting&) = delete;
  Counting& operator=(const Counting&) = delete;
  // Allocations since the scope began.
  size_t allocations() const;
};

}  // namespace kz::pdb::testing
