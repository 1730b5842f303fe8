/*
 * Plays a session into the running application from a thread timer. start reads the steps and sets
 * the timer, play posts from next_ onwards and sets the timer again for a later turn, and stop
 * reports what was left unplayed. The timer's callback finds its player through the static
 * active_, so only one player can run at a time. The thread that calls start must run a message
 * loop, since the timer fires only when its messages are dispatched.
 */
#include "host/kzrun/session_player.h"

#include "host/kzrun/script_file.h"

namespace kzrun {

namespace {

using Kind = SessionStep::Kind;

constexpr DWORD kFrameRetry = 50;
constexpr DWORD kLongestFrameWait = 20000;

// The steps that stop may find unplayed without calling the session cut short.
bool is_release(const SessionStep& step) {
  return step.kind == Kind::key_up || step.kind == Kind::pointer_up || step.kind == Kind::wait;
}

}  // namespace

SessionPlayer* SessionPlayer::active_ = nullptr;

SessionPlayer::~SessionPlayer() { stop(); }

std::wstring SessionPlayer::start(const std::wstring& path) {
  path_ = path;
  std::wstring text;
  std::wstring why = read_script_file(path, &text);
  if (!why.empty()) return why;
  why = read_session(text, &steps_);
  if (!why.empty()) return path + L" " + why;
  active_ = this;
  schedule(0);
  return std::wstring();
}

std::wstring SessionPlayer::stop() {
  if (timer_) KillTimer(nullptr, timer_);
  timer_ = 0;
  if (active_ == this) active_ = nullptr;
  if (!failure_.empty()) return failure_;
  // The line named is that of the first step that matters, while the count starts at next_ and so
  // takes in waits and releases as well.
  for (size_t i = next_; i < steps_.size(); ++i) {
    if (!is_release(steps_[i])) {
      return L"the application ended before " + path_ + L" line " + std::to_wstring(steps_[i].line) +
             L" was played (" + std::to_wstring(steps_.size() - next_) + L" steps left)";
    }
  }
  return std::wstring();
}

void SessionPlayer::schedule(DWORD milliseconds) {
  // A thread timer: the loop's DispatchMessage calls back, from whatever loop runs.
  timer_ = SetTimer(nullptr, timer_, milliseconds, &SessionPlayer::on_timer);
}

void CALLBACK SessionPlayer::on_timer(HWND, UINT, UINT_PTR, DWORD) {
  if (active_) active_->play();
}

void SessionPlayer::play() {
  // A thread timer repeats until it is killed, and each turn sets its own delay.
  KillTimer(nullptr, timer_);
  timer_ = 0;
  while (next_ < steps_.size()) {
    const SessionStep& step = steps_[next_];
    if (step.kind == Kind::wait) {
      // Moves on before the timer is set, or the next turn would find the same wait again.
      ++next_;
      if (step.first > 0) {
        schedule(static_cast<DWORD>(step.first));
        return;
      }
      continue;
    }
    std::wstring why;
    HRESULT hr = E_FAIL;
    switch (step.kind) {
      case Kind::pointer_down: hr = input_.pointer(PointerAction::down, step.first, step.second, &why); break;
      case Kind::pointer_move: hr = input_.pointer(PointerAction::move, step.first, step.second, &why); break;
      case Kind::pointer_up: hr = input_.pointer(PointerAction::up, step.first, step.second, &why); break;
      case Kind::key_down:
      case Kind::press_key:
        hold_modifier(step.first, true);
        hr = input_.key(KeyAction::down, step.first, &why);
        if (SUCCEEDED(hr) && step.kind == Kind::press_key) hr = input_.key(KeyAction::up, step.first, &why);
        if (step.kind == Kind::press_key) hold_modifier(step.first, false);
        break;
      case Kind::key_up:
        hold_modifier(step.first, false);
        hr = input_.key(KeyAction::up, step.first, &why);
        break;
      case Kind::type_text: hr = input_.characters(step.text, &why); break;
      case Kind::wait: break;
    }
    // next_ stays put, so the same step is tried again: every 50 milliseconds, at most 400 times
    // before 20000 is reached. Once an input has been posted, a failure ends the playing.
    if (FAILED(hr) && !posted_ && waited_for_frame_ < kLongestFrameWait) {
      // The application has not shown its frame yet: the first step waits for it.
      waited_for_frame_ += kFrameRetry;
      schedule(kFrameRetry);
      return;
    }
    if (FAILED(hr)) {
      failure_ = path_ + L" line " + std::to_wstring(step.line) + L": " + (why.empty() ? L"cannot post it" : why);
      return;
    }
    posted_ = true;
    ++next_;
    // One input a turn: the loop takes a timer's turn only when what was posted before,
    // the characters its key translation made included, has been handled.
    if (next_ < steps_.size() && steps_[next_].kind != Kind::wait) {
      schedule(0);
      return;
    }
  }
}

void SessionPlayer::hold_modifier(long key, bool down) {
  if (key != VK_SHIFT && key != VK_CONTROL) return;
  BYTE state[256];
  if (!GetKeyboardState(state)) return;
  // The high bit, 0x80, marks a key as down. The other keys are written back as they were read.
  state[key] = down ? 0x80 : 0;
  SetKeyboardState(state);
}

}  // namespace kzrun
