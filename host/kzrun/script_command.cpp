#include "host/kzrun/script_command.h"

#include <windows.h>

namespace kzrun {

bool ScriptCommand::parse(const std::vector<std::wstring>& argv) {
  // The runner's options may come before or after the script; "--" hands everything
  // after it to the script unchanged.
  bool options = true;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::wstring& a = argv[i];
    if (options && a == L"--") {
      options = false;
    } else if (options && a == L"--capture") {
      if (i + 1 >= argv.size()) return false;
      capture_path_ = argv[++i];
    } else if (path_.empty()) {
      path_ = a;
    } else {
      arguments_.push_back(a);
    }
  }
  if (path_.empty()) return false;
  DWORD chars = GetFullPathNameW(path_.c_str(), 0, nullptr, nullptr);
  if (chars == 0) {
    full_path_ = path_;
    return true;
  }
  full_path_.resize(chars);
  chars = GetFullPathNameW(path_.c_str(), chars, full_path_.data(), nullptr);
  full_path_.resize(chars);
  return true;
}

std::wstring ScriptCommand::name() const {
  size_t slash = full_path_.find_last_of(L"\\/");
  return slash == std::wstring::npos ? full_path_ : full_path_.substr(slash + 1);
}

}  // namespace kzrun
