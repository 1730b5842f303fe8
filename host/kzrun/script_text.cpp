#include "host/kzrun/script_text.h"

#include <cwctype>

namespace kzrun {

namespace {

bool name_start(wchar_t c) { return iswalpha(c) || c == L'_'; }
bool name_part(wchar_t c) { return iswalnum(c) || c == L'_'; }

bool same_name(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (towlower(a[i]) != towlower(b[i])) return false;
  }
  return true;
}

// Walks one line's code, skipping string literals and stopping at a comment; calls
// visit(index) for every character outside strings.
template <class Visit>
void walk_code(const std::wstring& line, Visit visit) {
  for (size_t i = 0; i < line.size(); ++i) {
    wchar_t c = line[i];
    if (c == L'"') {
      // A doubled quote inside a literal stands for one quote.
      for (++i; i < line.size(); ++i) {
        if (line[i] == L'"' && !(i + 1 < line.size() && line[i + 1] == L'"')) break;
        if (line[i] == L'"') ++i;
      }
      continue;
    }
    if (c == L'\'') return;
    if ((c == L'R' || c == L'r') && (i == 0 || !name_part(line[i - 1])) && i + 3 <= line.size() &&
        same_name(line.substr(i, 3), L"rem") && (i + 3 == line.size() || !name_part(line[i + 3]))) {
      return;
    }
    if (!visit(i)) return;
  }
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

bool ScriptText::sets_variable(const std::wstring& name) const {
  for (unsigned n = 0; n < line_starts_.size(); ++n) {
    std::wstring code = line(n);
    bool found = false;
    walk_code(code, [&](size_t i) {
      if (!name_start(code[i]) || (i > 0 && (name_part(code[i - 1]) || code[i - 1] == L'.'))) return true;
      size_t end = i;
      if (!same_name(name_at(code, &end), L"set")) return true;
      while (end < code.size() && iswspace(code[end])) ++end;
      std::wstring target = name_at(code, &end);
      while (end < code.size() && iswspace(code[end])) ++end;
      found = same_name(target, name) && end < code.size() && code[end] == L'=';
      return !found;
    });
    if (found) return true;
  }
  return false;
}

std::vector<std::wstring> ScriptText::declared_names() const {
  static const wchar_t* const kDeclaring[] = {L"const", L"dim", L"redim", L"private", L"public", L"sub",
                                              L"function", L"class", L"property", L"get", L"let", L"set", L"preserve"};
  std::vector<std::wstring> names;
  for (unsigned n = 0; n < line_starts_.size(); ++n) {
    std::wstring code = line(n);
    bool declaring = false;  // inside a declaring statement
    bool expecting = false;  // a declared name may come next
    int depth = 0;
    size_t skip_to = 0;
    walk_code(code, [&](size_t i) {
      wchar_t c = code[i];
      if (i < skip_to) return true;
      if (c == L':') declaring = expecting = false;
      if (c == L'(') ++depth;
      if (c == L')') --depth;
      if (c == L',' && declaring && depth == 0) expecting = true;
      if (c == L'=') expecting = false;
      if (!name_start(c) || (i > 0 && (name_part(code[i - 1]) || code[i - 1] == L'.'))) return true;
      size_t end = i;
      std::wstring name = name_at(code, &end);
      skip_to = end;
      bool keyword = false;
      for (const wchar_t* k : kDeclaring) keyword = keyword || same_name(name, k);
      if (keyword) {
        declaring = expecting = true;
      } else if (expecting) {
        names.push_back(name);
        expecting = false;
      }
      return true;
    });
  }
  return names;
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
      uses.push_back(MemberUse{object, member});
      skip_to = member_end;
    }
    return true;
  });
  return uses;
}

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
