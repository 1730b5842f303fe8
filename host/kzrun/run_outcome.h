#pragma once
// How a script run ends: normally, by WScript.Quit with a code, or by an error; and whether
// its last frame was the golden picture.

namespace kzrun {

class RunOutcome {
 public:
  void quit(int code) {
    quitting_ = true;
    exit_code_ = code;
  }
  void fail() { failed_ = true; }
  // The last frame is not the golden picture: a run that would have exited 0 exits 3.
  void differ() { differs_ = true; }
  bool quitting() const { return quitting_; }
  bool failed() const { return failed_; }
  bool stopped() const { return quitting_ || failed_; }
  int exit_code() const { return failed_ ? 1 : exit_code_ == 0 && differs_ ? kDiffers : exit_code_; }
  static constexpr int kDiffers = 3;

 private:
  bool quitting_ = false;
  bool failed_ = false;
  bool differs_ = false;
  int exit_code_ = 0;
};

}  // namespace kzrun
