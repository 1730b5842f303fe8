#pragma once
// What the runner was asked to run: the script's path and the arguments after it.
#include <string>
#include <vector>

namespace kzrun {

class ScriptCommand {
 public:
  enum class Request { Run, Help, Mistake };

  // From the program's own argument list (argv[0] is the program). Mistake: no
  // script, --capture without its file, or an option the runner does not know
  // before the script; mistake() says which.
  Request parse(const std::vector<std::wstring>& argv);
  const std::wstring& mistake() const { return mistake_; }

  // "usage: kzrun ..." in one line, and the whole text of --help.
  static const wchar_t* usage();
  static const wchar_t* help();

  const std::wstring& path() const { return path_; }
  const std::wstring& full_path() const { return full_path_; }
  // The file name without its folder.
  std::wstring name() const;
  const std::vector<std::wstring>& arguments() const { return arguments_; }
  // --capture FILE (before or after the script, not after "--"): where the current
  // frame's pixels go at the end.
  const std::wstring& capture_path() const { return capture_path_; }

 private:
  std::wstring path_;
  std::wstring full_path_;
  std::vector<std::wstring> arguments_;
  std::wstring capture_path_;
  std::wstring mistake_;
};

}  // namespace kzrun
