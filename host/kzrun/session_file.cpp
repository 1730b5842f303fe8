/*
 * Turns input steps into lines of script and back. One table, kCalls, gives each kind of step its
 * call and its count of numbers, and both directions use it, so a new kind needs an entry there.
 * session_line writes a step; read_session splits a text into lines, matches each against the
 * table and hands the arguments to read_numbers or read_literal. Reading stops at the first line
 * that does not fit, with the steps before it already in the caller's vector.
 */
#include "host/kzrun/session_file.h"

#include <cwctype>

namespace kzrun {

namespace {

using Kind = SessionStep::Kind;

struct Call {
  Kind kind;
  const wchar_t* name;
  int numbers;  // the count of whole-number arguments; the text call takes one string
};

const Call kCalls[] = {
    {Kind::wait, L"WScript.Sleep", 1},       {Kind::pointer_down, L"Host.PointerDown", 2},
    {Kind::pointer_move, L"Host.PointerMove", 2}, {Kind::pointer_up, L"Host.PointerUp", 2},
    {Kind::key_down, L"Host.KeyDown", 1},    {Kind::key_up, L"Host.KeyUp", 1},
    {Kind::press_key, L"Host.PressKey", 1},  {Kind::type_text, L"Host.TypeText", 0},
};

const Call& call_of(Kind kind) {
  for (const Call& call : kCalls) {
    if (call.kind == kind) return call;
  }
  return kCalls[0];
}

std::wstring trimmed(const std::wstring& text) {
  size_t start = 0, end = text.size();
  while (start < end && iswspace(text[start])) ++start;
  while (end > start && iswspace(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// A blank or the end of the text must follow the word, so "Remove" does not count as Rem.
bool starts_with_word(const std::wstring& text, const wchar_t* word) {
  size_t n = wcslen(word);
  return text.size() >= n && _wcsnicmp(text.c_str(), word, n) == 0 && (text.size() == n || iswspace(text[n]));
}

bool whole_number(const std::wstring& text, long* value) {
  size_t digits = !text.empty() && text[0] == L'-' ? 1 : 0;
  // A lone minus sign and an empty text have no digits and are refused. Nine characters hold at
  // most 999999999, which fits a 32-bit long.
  if (text.size() == digits || text.size() > 9) return false;
  for (size_t i = digits; i < text.size(); ++i) {
    if (!iswdigit(text[i])) return false;
  }
  *value = wcstol(text.c_str(), nullptr, 10);
  return true;
}

// Whole numbers separated by commas, exactly as many as the call takes.
bool read_numbers(const std::wstring& text, int count, SessionStep* step) {
  long* targets[] = {&step->first, &step->second};
  size_t start = 0;
  for (int i = 0; i < count; ++i) {
    size_t comma = text.find(L',', start);
    // A comma must follow each number but the last. For "40, 54, 3" and a count of 2, the second
    // number still finds a comma and the line is refused.
    if ((comma == std::wstring::npos) != (i + 1 == count)) return false;
    if (!whole_number(trimmed(text.substr(start, comma - start)), targets[i])) return false;
    start = comma + 1;
  }
  return true;
}

// A string literal, its doubled quotes one quote, and nothing after it.
bool read_literal(const std::wstring& text, std::wstring* value) {
  if (text.size() < 2 || text.front() != L'"') return false;
  value->clear();
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != L'"') {
      value->push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == L'"') {
      value->push_back(L'"');
      ++i;
    } else {
      return i + 1 == text.size();
    }
  }
  return false;
}

}  // namespace

std::wstring session_line(const SessionStep& step) {
  const Call& call = call_of(step.kind);
  std::wstring line = call.name;
  if (step.kind == Kind::type_text) {
    line += L" \"";
    // Doubles the quotes that read_literal turns back into one: a"b is written as "a""b".
    for (wchar_t c : step.text) line += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
    return line + L"\"";
  }
  line += L" " + std::to_wstring(step.first);
  if (call.numbers == 2) line += L", " + std::to_wstring(step.second);
  return line;
}

std::wstring read_session(const std::wstring& text, std::vector<SessionStep>* steps) {
  int number = 0;
  // The number advances in the loop header, so blank lines and comments passed over by continue
  // are counted too.
  for (size_t start = 0; start <= text.size(); ++number) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == L'\'' || starts_with_word(line, L"Rem")) continue;
    bool read = false;
    for (const Call& call : kCalls) {
      if (!starts_with_word(line, call.name)) continue;
      SessionStep step{call.kind};
      step.line = number + 1;
      std::wstring arguments = trimmed(line.substr(wcslen(call.name)));
      read = call.kind == Kind::type_text ? read_literal(arguments, &step.text)
                                          : read_numbers(arguments, call.numbers, &step);
      // whole_number lets a minus sign through, which coordinates may have but a wait may not.
      if (read && call.kind == Kind::wait && step.first < 0) read = false;
      if (read) steps->push_back(step);
      break;
    }
    if (!read) {
      return L"line " + std::to_wstring(number + 1) + L": " + line +
             L": a session holds only Host input calls (PointerDown x, y, PointerMove, PointerUp, KeyDown key, "
             L"KeyUp, PressKey, TypeText \"text\") and WScript.Sleep milliseconds";
    }
  }
  return std::wstring();
}

}  // namespace kzrun
