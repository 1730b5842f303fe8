#include "host/kzrun/script_command.h"

#include <windows.h>

namespace kzrun {

bool ScriptCommand::parse(const std::vector<std::wstring>& argv) {
  size_t first = 1;
  if (argv.size() > 2 && argv[1] == L"--capture") {
    capture_path_ = argv[2];
    first = 3;
  }
  if (argv.size() <= first) return false;
  path_ = argv[first];
  arguments_.assign(argv.begin() + first + 1, argv.end());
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
