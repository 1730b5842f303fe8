#pragma once
// The name of the file that takes a database's place at its next save: made
// from the identity of the database file (its number on its volume; the
// replacement lies in the database's own folder, so the volume is the same), not
// from its name, so that every path to the same file (through a link, in another
// letter case) finds the same replacement, and a save killed before the
// replacement took the database's place leaves a file that the next save of that
// very file uses again instead of leaving it behind.
#include <cstdint>
#include <string>

namespace kz::pdb {

// Further names for when the first one is taken by something that is not a
// replacement of ours (a link, a folder, a file with other links to it).
constexpr int kReplacementNames = 4;

std::string replacement_name(uint64_t file, int variant);

}  // namespace kz::pdb
