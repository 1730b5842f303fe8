#pragma once
// The words of the language itself, which no script declares: its keywords, constants and
// built-in functions. Names of the language compare without regard to case.
#include <string>

namespace kzrun {

bool same_name(const std::wstring& a, const std::wstring& b);
// A keyword, operator, literal, built-in constant or function.
bool language_word(const std::wstring& name);
// One of the language's built-in functions (ChrW, Join, Now, ...).
bool language_function(const std::wstring& name);

}  // namespace kzrun
