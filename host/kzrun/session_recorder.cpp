/*
 * Writes the mouse and keyboard input of one thread to a file as session lines. start opens the
 * file and sets two hooks, whose callbacks reach the recorder through the static active_; pointer
 * and key turn a message into a step, and write puts the time since the last step and the step
 * itself into the file. pointer keeps only input for the current frame, while key asks only that
 * there is a frame. start must run on the thread whose loop takes the messages, as the hooks are
 * bound to that thread.
 */
#include "host/kzrun/session_recorder.h"

#include "host/kzrun/error_text.h"
#include "kzcore.h"
#include "module/ref.h"

namespace kzrun {

namespace {

// The session's lines are plain ASCII; anything else in a name becomes '?'.
std::string ascii(const std::wstring& text) {
  std::string bytes;
  for (wchar_t c : text) bytes += c < 128 ? static_cast<char>(c) : '?';
  return bytes;
}

}  // namespace

SessionRecorder* SessionRecorder::active_ = nullptr;

SessionRecorder::~SessionRecorder() { stop(); }

std::wstring SessionRecorder::start(const std::wstring& path, const std::wstring& script) {
  file_.reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file_) return L"cannot write " + path + L": " + error_description(HRESULT_FROM_WIN32(GetLastError()));
  // Set before the hooks, whose callbacks record nothing without it.
  active_ = this;
  const DWORD thread = GetCurrentThreadId();
  mouse_hook_ = SetWindowsHookExW(WH_MOUSE, &SessionRecorder::on_mouse, nullptr, thread);
  key_hook_ = SetWindowsHookExW(WH_KEYBOARD, &SessionRecorder::on_key, nullptr, thread);
  if (!mouse_hook_ || !key_hook_) {
    // The words are made before stop, whose calls could change the last error.
    std::wstring why = L"cannot listen to the input: " + error_description(HRESULT_FROM_WIN32(GetLastError()));
    stop();
    return why;
  }
  std::string heading = "' The input given to " + ascii(script) + ", recorded by kzrun --record; kzrun --replay plays it.\r\n";
  DWORD written = 0;
  WriteFile(file_.get(), heading.data(), static_cast<DWORD>(heading.size()), &written, nullptr);
  last_ = GetTickCount();
  return std::wstring();
}

void SessionRecorder::stop() {
  if (mouse_hook_) UnhookWindowsHookEx(mouse_hook_);
  if (key_hook_) UnhookWindowsHookEx(key_hook_);
  mouse_hook_ = key_hook_ = nullptr;
  if (active_ == this) active_ = nullptr;
  file_.reset();
}

// HC_ACTION: the message is being taken from the queue (HC_NOREMOVE is only a look at it).
LRESULT CALLBACK SessionRecorder::on_mouse(int code, WPARAM message, LPARAM details) {
  if (code == HC_ACTION && active_) {
    const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(details);
    active_->pointer(static_cast<UINT>(message), mouse->pt, mouse->hwnd);
  }
  return CallNextHookEx(nullptr, code, message, details);
}

LRESULT CALLBACK SessionRecorder::on_key(int code, WPARAM key, LPARAM flags) {
  // Bit 31 of the flags is set when the key goes up.
  if (code == HC_ACTION && active_) active_->key(static_cast<long>(key), (flags & (1u << 31)) != 0);
  return CallNextHookEx(nullptr, code, key, flags);
}

// Looks the frame up again for each input, so a change of the current frame is followed. Only S_OK
// from GetCurrentFrame counts; another success code is taken as no frame.
HWND SessionRecorder::frame_window() {
  kz::Ref<IDispatch> object;
  kz::Ref<IShell> shell;
  kz::Ref<IFrame> frame;
  LONG window = 0;
  if (FAILED(catalog_.create(L"CShell", object.put())) || FAILED(object->QueryInterface(IID_IShell, shell.put_void())) ||
      shell->GetCurrentFrame(frame.put()) != S_OK || !frame || FAILED(frame->get_SystemWindow(&window))) {
    return nullptr;
  }
  // Window handles fit in 32 bits, in a 64-bit process too, so a LONG can carry one.
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
}

// The left button and the pointer's moves while it is held, in the frame's client
// coordinates; input for other windows (another frame, the caption) is not the frame's.
void SessionRecorder::pointer(UINT message, POINT screen, HWND window) {
  using Kind = SessionStep::Kind;
  Kind kind;
  if (message == WM_LBUTTONDOWN) {
    kind = Kind::pointer_down;
  } else if (message == WM_LBUTTONUP) {
    kind = Kind::pointer_up;
  } else if (message == WM_MOUSEMOVE && button_down_) {
    kind = Kind::pointer_move;
  } else {
    return;
  }
  HWND frame = frame_window();
  if (!frame || window != frame) return;
  ScreenToClient(frame, &screen);
  // A press sets the flag, a release clears it and a move leaves it as it was.
  button_down_ = kind != Kind::pointer_up && (kind == Kind::pointer_down || button_down_);
  write(SessionStep{kind, screen.x, screen.y});
}

void SessionRecorder::key(long key, bool up) {
  if (!frame_window()) return;
  write(SessionStep{up ? SessionStep::Kind::key_up : SessionStep::Kind::key_down, key});
}

void SessionRecorder::write(const SessionStep& step) {
  DWORD now = GetTickCount();
  std::wstring lines;
  // The subtraction is unsigned and stays right when the tick count wraps. With last_ at 1000 and
  // now at 1120, WScript.Sleep 120 goes before the step; within the same tick no wait is written.
  if (now != last_) lines = session_line(SessionStep{SessionStep::Kind::wait, static_cast<long>(now - last_)}) + L"\r\n";
  lines += session_line(step) + L"\r\n";
  last_ = now;
  std::string bytes = ascii(lines);
  DWORD written = 0;
  WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace kzrun
