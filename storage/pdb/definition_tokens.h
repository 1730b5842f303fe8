#pragma once
// Splits field definitions and sort lists: blanks, commas, tabs and line breaks
// separate tokens; text in double quotes is one token.
#include <string>
#include <vector>

namespace kz::pdb {

std::vector<std::string> split_definition_tokens(const std::string& text);

}  // namespace kz::pdb
