#pragma once
// What the runner was asked to run: the script's path and the arguments after it, and
// the options: the pictures to take and check, the look, the session to record or play.
#include <string>
#include <vector>

namespace kzrun {

class ScriptCommand {
 public:
  enum class Request { Run, Help, Styles, Mistake };

  // From the program's own argument list (argv[0] is the program). Mistake: no
  // From the program's own argument list (argv[0] is the program). Mistake: no
  // script, an option without its value, an unknown style, a time-out that is no number
  // of seconds, or an option the runner does not know before the script; mistake() says
  // which.
  Request parse(const std::vector<std::wstring>& argv);
  const std::wstring& mistake() const { return mistake_; }

  // "usage: kzrun ..." in one line, and the whole text of --help.
  static const wchar_t* usage();
  static std::wstring help();

  const std::wstring& path() const { return path_; }
  const std::wstring& full_path() const { return full_path_; }
  // The file name without its folder.
  std::wstring name() const;
  const std::vector<std::wstring>& arguments() const { return arguments_; }
  // The options take their value before or after the script, not after "--".
  // --capture FILE: where the current frame's pixels go at the end.
  const std::wstring& capture_path() const { return capture_path_; }
  // --expect-capture GOLDEN.bmp: the picture the last frame must be.
  const std::wstring& expected_picture() const { return expected_picture_; }
  // --record SESSION.vbs: where the input the frame is given goes; --replay SESSION.vbs: the
  // input to give it.
  const std::wstring& record_path() const { return record_path_; }
  const std::wstring& replay_path() const { return replay_path_; }
  // --style NAME or CODE: the display style code the module is to read; -1 when not given.
  long style() const { return style_; }
  // --timeout SECONDS: when the run is stopped; 0 for never.
  unsigned long timeout_seconds() const { return timeout_seconds_; }

 private:
  // Takes the value of an option; false (with the mistake) when there is none.
  bool take_value(const std::vector<std::wstring>& argv, size_t* i, const std::wstring& what, std::wstring* value);

  std::wstring path_;
  std::wstring full_path_;
  std::vector<std::wstring> arguments_;
  std::wstring capture_path_;
  std::wstring expected_picture_;
  std::wstring record_path_;
  std::wstring replay_path_;
  std::wstring style_text_;
  long style_ = -1;
  unsigned long timeout_seconds_ = 0;
  std::wstring mistake_;
};

}  // namespace kzrun
