#pragma once
// What the runner was asked to run: the script's path and the arguments after it.
#include <string>
#include <vector>

namespace kzrun {

class ScriptCommand {
 public:
  // From the program's own argument list (argv[0] is the program); false without a
  // script or with --capture and no file.
  bool parse(const std::vector<std::wstring>& argv);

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
};

}  // namespace kzrun
