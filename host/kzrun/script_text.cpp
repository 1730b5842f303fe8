/*
 * Reads VBScript source character by character, without a parser, to find the names a script
 * declares, the members and built-in functions a line uses, and literals that are left open. The
 * constructor splits the text once into line offsets, and the queries about the whole script fetch
 * their lines through these. Several queries pass a visitor to walk_code, which keeps strings and
 * comments from them, and take whole names with name_at; others look only at the words a line
 * starts with. Apart from the text, only the offsets and the Option Explicit flag are kept, so
 * each query scans again.
 */
#include "host/kzrun/script_text.h"

#include <cwctype>
#include <functional>

#include "host/kzrun/language_words.h"

namespace kzrun {

namespace {

bool name_start(wchar_t c) { return iswalpha(c) || c == L'_'; }
bool name_part(wchar_t c) { return iswalnum(c) || c == L'_'; }

// Walks one line's code, skipping string literals and stopping at a comment; calls
// visit(index) for every character outside strings. True when a literal is never closed.
template <class Visit>
bool walk_code(const std::wstring& line, Visit visit) {
  for (size_t i = 0; i < line.size(); ++i) {
    wchar_t c = line[i];
    if (c == L'"') {
      // A doubled quote inside a literal stands for one quote.
      for (++i; i < line.size(); ++i) {
        // A quote ends the literal only when no second quote follows. In "a""b" the quotes at 2
        // and 3 count as one character, and the one at 5 closes the literal.
        if (line[i] == L'"' && !(i + 1 < line.size() && line[i + 1] == L'"')) break;
        if (line[i] == L'"') ++i;
      }
      if (i >= line.size()) return true;
      continue;
    }
    if (c == L'\'') return false;
    // Rem opens a comment only as a whole word, so Remove, or a name that ends in rem, is still
    // code.
    if ((c == L'R' || c == L'r') && (i == 0 || !name_part(line[i - 1])) && i + 3 <= line.size() &&
        same_name(line.substr(i, 3), L"rem") && (i + 3 == line.size() || !name_part(line[i + 3]))) {
      return false;
    }
    if (!visit(i)) return false;
  }
  return false;
}

std::wstring name_at(const std::wstring& line, size_t* i) {
  size_t start = *i;
  while (*i < line.size() && name_part(line[*i])) ++*i;
  return line.substr(start, *i - start);
}

}  // namespace

ScriptText::ScriptText(std::wstring text) : text_(std::move(text)) {
  line_starts_.push_back(0);
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == L'\n') line_starts_.push_back(i + 1);
  }
  for (unsigned n = 0; n < line_starts_.size(); ++n) {
    std::wstring code = line(n);
    size_t first = code.find_first_not_of(L" \t");
    if (first == std::wstring::npos) continue;
    size_t i = first;
    if (!same_name(name_at(code, &i), L"option")) continue;
    while (i < code.size() && iswspace(code[i])) ++i;
    // The first line whose first word is Option decides, and the search ends there whatever word
    // follows.
    explicit_names_ = same_name(name_at(code, &i), L"explicit");
    break;
  }
}

std::wstring ScriptText::line(unsigned index) const {
  if (index >= line_starts_.size()) return std::wstring();
  size_t start = line_starts_[index];
  size_t end = index + 1 < line_starts_.size() ? line_starts_[index + 1] - 1 : text_.size();
  if (end > start && text_[end - 1] == L'\r') --end;
  return text_.substr(start, end - start);
}

namespace {

// The words a line starts with, up to the first character that is no part of a name
// (nor the blank between names), which *end is left at.
std::vector<std::wstring> leading_words(const std::wstring& line, size_t* end = nullptr) {
  std::vector<std::wstring> words;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && iswblank(line[i])) ++i;
    if (i >= line.size() || !name_start(line[i])) break;
    words.push_back(name_at(line, &i));
  }
  if (end) *end = i;
  return words;
}

}  // namespace

// Compares leading words only. "Public Property Get Size" skips Public and Property, which leaves
// Get as the kind and Size as the name; "Private Sub Run" skips Private alone.
bool ScriptText::names_procedure(const std::wstring& name) const {
  for (unsigned n = 0; n < line_starts_.size(); ++n) {
    std::vector<std::wstring> words = leading_words(line(n));
    size_t at = 0;
    while (at < words.size() &&
           (same_name(words[at], L"public") || same_name(words[at], L"private") || same_name(words[at], L"default"))) {
      ++at;
    }
    if (at < words.size() && same_name(words[at], L"property")) ++at;  // then Get, Let or Set
    if (at + 1 >= words.size()) continue;
    const std::wstring& kind = words[at];
    bool declaring = same_name(kind, L"sub") || same_name(kind, L"function") || same_name(kind, L"class") ||
                     (at > 0 && same_name(words[at - 1], L"property"));
    if (declaring && same_name(words[at + 1], name)) return true;
  }
  return false;
}

// Runs a small state machine over each line. In "Property Get Size(ByVal n)" the words Property
// and Get leave expecting set, Size is recorded and clears it, the parenthesis sets it again for
// the parameters, ByVal is passed over and n is recorded.
std::vector<std::wstring> ScriptText::declared_names() const {
  static const wchar_t* const kDeclaring[] = {L"const", L"dim",      L"redim",   L"private",  L"public",
                                              L"sub",   L"function", L"class",   L"property", L"get",
                                              L"let",   L"set",      L"preserve"};
  std::vector<std::wstring> names;
  for (unsigned n = 0; n < line_starts_.size(); ++n) {
    std::wstring code = line(n);
    bool declaring = false;  // inside a declaring statement
    bool expecting = false;  // a declared name may come next
    bool procedure = false;  // a Sub, Function or Property, whose parameters are declared too
    int depth = 0;
    size_t skip_to = 0;
    walk_code(code, [&](size_t i) {
      wchar_t c = code[i];
      if (i < skip_to) return true;
      if (c == L':') declaring = expecting = procedure = false;
      if (c == L'(' && ++depth == 1 && procedure) expecting = true;
      if (c == L')') --depth;
      // Commas separate declared names at depth 1 in a parameter list and at depth 0 elsewhere. In
      // "Dim a(2, 3), b" the comma between the bounds is therefore ignored, and the next one leads
      // to b.
      if (c == L',' && declaring && depth == (procedure ? 1 : 0)) expecting = true;
      if (c == L'=') expecting = false;
      if (!name_start(c) || (i > 0 && (name_part(code[i - 1]) || code[i - 1] == L'.'))) return true;
      size_t end = i;
      std::wstring name = name_at(code, &end);
      skip_to = end;
      bool keyword = false;
      for (const wchar_t* k : kDeclaring) keyword = keyword || same_name(name, k);
      if (keyword) {
        declaring = expecting = true;
        procedure =
            procedure || same_name(name, L"sub") || same_name(name, L"function") || same_name(name, L"property");
      } else if (expecting &&
                 (same_name(name, L"byval") || same_name(name, L"byref") || same_name(name, L"optional"))) {
        return true;
      } else if (expecting) {
        names.push_back(name);
        expecting = false;
      }
      return true;
    });
  }
  return names;
}


std::vector<std::wstring> ScriptText::plain_names(const std::wstring& line,
                                                  const std::function<bool(const std::wstring&)>& keep) const {
  // The declarations are gathered anew on each call, by a scan of the whole script, before the
  // line is walked.
  std::vector<std::wstring> declared = declared_names();
  std::vector<std::wstring> names;
  size_t skip_to = 0;
  walk_code(line, [&](size_t i) {
    if (i < skip_to || !name_start(line[i]) || (i > 0 && (name_part(line[i - 1]) || line[i - 1] == L'.'))) {
      return true;
    }
    // A number's exponent or a hexadecimal literal is no name.
    if (i > 0 && (iswdigit(line[i - 1]) || line[i - 1] == L'&')) return true;
    size_t end = i;
    std::wstring name = name_at(line, &end);
    skip_to = end;
    if (!keep(name)) return true;
    for (const std::vector<std::wstring>* list : {&declared, &names}) {
      for (const std::wstring& n : *list) {
        if (same_name(n, name)) return true;
      }
    }
    names.push_back(name);
    return true;
  });
  return names;
}

std::vector<std::wstring> ScriptText::undeclared_names(const std::wstring& line,
                                                       const std::vector<std::wstring>& known) const {
  return plain_names(line, [&](const std::wstring& name) {
    if (language_word(name)) return false;
    for (const std::wstring& k : known) {
      if (same_name(k, name)) return false;
    }
    return true;
  });
}

std::vector<std::wstring> ScriptText::language_calls(const std::wstring& line) const {
  return plain_names(line, [](const std::wstring& name) { return language_function(name); });
}

std::wstring ScriptText::assigned_name(const std::wstring& line) {
  size_t end = 0;
  std::vector<std::wstring> words = leading_words(line, &end);
  // Let is the only word that may stand before the variable.
  size_t at = !words.empty() && same_name(words[0], L"let") ? 1 : 0;
  // "Let x = 1" gives two words with at 1, and "x = 1" one word with at 0, so both pass. "Set x =
  // y" has two words with at 0 and fails; an empty line fails too, before words[at] is read.
  if (words.size() != at + 1 || language_word(words[at])) return std::wstring();
  return end < line.size() && line[end] == L'=' ? words[at] : std::wstring();
}

bool ScriptText::opens_string(const std::wstring& line) {
  // The visitor never ends the walk, so true can only mean an unclosed literal.
  return walk_code(line, [](size_t) { return true; });
}

std::vector<MemberUse> ScriptText::member_uses(const std::wstring& line) {
  std::vector<MemberUse> uses;
  size_t skip_to = 0;
  walk_code(line, [&](size_t i) {
    if (i < skip_to || !name_start(line[i]) || (i > 0 && (name_part(line[i - 1]) || line[i - 1] == L'.'))) {
      return true;
    }
    size_t end = i;
    std::wstring object = name_at(line, &end);
    skip_to = end;
    if (end + 1 < line.size() && line[end] == L'.' && name_start(line[end + 1])) {
      size_t member_end = end + 1;
      std::wstring member = name_at(line, &member_end);
      // Past the member's arguments, if any: a dot there goes on with the result.
      size_t after = member_end;
      if (after < line.size() && line[after] == L'(') {
        int depth = 0;
        for (; after < line.size(); ++after) {
          if (line[after] == L'(') ++depth;
          if (line[after] == L')' && --depth == 0) break;
        }
        // With an unclosed parenthesis, after ends up one past the line's length, and the size
        // test below then makes continues false.
        ++after;
      }
      bool continues = after + 1 < line.size() && line[after] == L'.' && name_start(line[after + 1]);
      uses.push_back(MemberUse{object, member, continues});
      // The walk resumes after the member, not after its arguments, so "a.b(c.d)" yields c.d as
      // well as a.b.
      skip_to = member_end;
    }
    return true;
  });
  return uses;
}

// Hashes pair up from left to right on each line, so one is stray only where their count is odd,
// and it is the last: of three, the first two form a literal and the third is reported. The first
// such line ends the search.
bool ScriptText::find_stray_hash(TextPosition* at) const {
  for (unsigned n = 0; n < line_starts_.size(); ++n) {
    std::wstring code = line(n);
    size_t open = std::wstring::npos;
    size_t stray = std::wstring::npos;
    walk_code(code, [&](size_t i) {
      if (code[i] != L'#') return true;
      if (open == std::wstring::npos) {
        open = i;
      } else {
        open = std::wstring::npos;  // a date literal #...# closed on its line
      }
      return true;
    });
    stray = open;
    if (stray != std::wstring::npos) {
      at->line = n;
      at->column = static_cast<unsigned>(stray);
      return true;
    }
  }
  return false;
}

}  // namespace kzrun
