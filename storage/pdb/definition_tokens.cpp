/*
 * Cuts a definition text into tokens in a single pass from left to right.
 */
#include "storage/pdb/definition_tokens.h"

namespace kz::pdb {

namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::vector<std::string> split_definition_tokens(const std::string& text) {
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < text.size()) {
    if (is_separator(text[at])) {
      ++at;
    } else if (text[at] == '"') {
      size_t close = text.find('"', at + 1);
      // An unclosed quote runs to the end of the text; the position then passes the size and ends
      // the loop.
      size_t end = close == std::string::npos ? text.size() : close;
      // The quotes are dropped, and "" gives an empty token.
      tokens.push_back(text.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      size_t end = at;
      while (end < text.size() && !is_separator(text[end]) && text[end] != '"') ++end;
      // A quote also ends a bare token, so ab"c d" gives ab and c d.
      tokens.push_back(text.substr(at, end - at));
      at = end;
    }
  }
  return tokens;
}

}  // namespace kz::pdb
