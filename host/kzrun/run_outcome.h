#pragma once
// How a script run ends: normally, by WScript.Quit with a code, or by an error.

namespace kzrun {

class RunOutcome {
 public:
  void quit(int code) {
    quitting_ = true;
    exit_code_ = code;
  }
  void fail() { failed_ = true; }
  bool quitting() const { return quitting_; }
  bool failed() const { return failed_; }
  bool stopped() const { return quitting_ || failed_; }
  int exit_code() const { return failed_ ? 1 : exit_code_; }

 private:
  bool quitting_ = false;
  bool failed_ = false;
  int exit_code_ = 0;
};

}  // namespace kzrun
