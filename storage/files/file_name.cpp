/*
 * Builds paths by text work alone, without asking the file system, so "." and ".." parts stay as
 * given.
 */
#include "storage/files/file_name.h"

#include <algorithm>

namespace kz {

namespace {

bool is_slash(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring with_backslashes(std::wstring_view name) {
  std::wstring path(name);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Expects backslashes already: after a final '/' it would add a second separator.
std::wstring directory_prefix(std::wstring_view base) {
  std::wstring prefix(base);
  if (prefix.empty() || prefix.back() != L'\\') prefix += L'\\';
  return prefix;
}

}  // namespace

bool is_absolute_name(std::wstring_view name) {
  if (name.size() >= 2 && is_slash(name[0]) && is_slash(name[1])) return true;
  // "C:a" has no slash in third place, so it counts as relative: under base "D:\x" it becomes
  // "D:\x\C:a".
  return name.size() >= 3 && name[1] == L':' && is_slash(name[2]);
}

std::wstring resolve_file_name(std::wstring_view name, std::wstring_view base) {
  std::wstring path = with_backslashes(name);
  if (is_absolute_name(path)) return path;
  std::wstring prefix = directory_prefix(with_backslashes(base));
  // With base "C:\data", the name "\logs\a.txt" gives "C:\logs\a.txt".
  if (!path.empty() && path[0] == L'\\') return prefix.substr(0, 2) + path;
  return prefix + path;
}

}  // namespace kz
