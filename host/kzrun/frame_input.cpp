#include "host/kzrun/frame_input.h"

#include "kzcore.h"
#include "module/ref.h"

namespace kzrun {

namespace {

// These keys share scan codes with the numeric keypad; the extended bit tells the two apart.
bool extended_key(long keyCode) {
  switch (keyCode) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: return true;
    default: return false;
  }
}

bool fits_coordinate(long value) { return value >= -32768 && value <= 32767; }

UINT marker_message() {
  static const UINT marker = RegisterWindowMessageW(L"KZRun.InputTaken");
  return marker;
}

// The thread's input, for its message hook (the runner has one script thread).
FrameInput* hooked_input = nullptr;

}  // namespace

FrameInput::~FrameInput() {
  if (hook_) UnhookWindowsHookEx(hook_);
  if (hooked_input == this) hooked_input = nullptr;
}

LRESULT CALLBACK FrameInput::on_get_message(int code, WPARAM removal, LPARAM message) {
  auto* msg = reinterpret_cast<MSG*>(message);
  if (code == HC_ACTION && removal == PM_REMOVE && msg->message == marker_message() && hooked_input) {
    // The marker is ours alone: no filter or window procedure sees more than WM_NULL.
    msg->message = WM_NULL;
    hooked_input->post_next();
  }
  return CallNextHookEx(nullptr, code, removal, message);
}

HRESULT FrameInput::post(const Message& m) {
  if (!PostMessageW(m.window, m.message, m.wparam, m.lparam)) return HRESULT_FROM_WIN32(GetLastError());
  if (!PostMessageW(m.window, marker_message(), 0, 0)) return HRESULT_FROM_WIN32(GetLastError());
  queued_to_ = m.window;
  return S_OK;
}

HRESULT FrameInput::send(const Message& message) {
  if (!hook_) {
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, &FrameInput::on_get_message, nullptr, GetCurrentThreadId());
    if (!hook_) return HRESULT_FROM_WIN32(GetLastError());
    hooked_input = this;
  }
  // A window destroyed meanwhile took our marker with it.
  if (queued_to_ && !IsWindow(queued_to_)) queued_to_ = nullptr;
  if (queued_to_) {
    waiting_.push_back(message);
    return S_OK;
  }
  return post(message);
}

void FrameInput::post_next() {
  queued_to_ = nullptr;
  // What was meant for a window that is gone is dropped with it.
  while (!waiting_.empty()) {
    Message next = waiting_.front();
    waiting_.pop_front();
    if (SUCCEEDED(post(next))) return;
  }
}

HWND FrameInput::frame_window(std::wstring* why) {
  kz::Ref<IDispatch> object;
  kz::Ref<IShell> shell;
  if (FAILED(catalog_.create(L"CShell", object.put())) ||
      FAILED(object->QueryInterface(IID_IShell, shell.put_void()))) {
    *why = L"There is no shell to send input to";
    return nullptr;
  }
  kz::Ref<IFrame> frame;
  LONG window = 0;
  if (shell->GetCurrentFrame(frame.put()) != S_OK || !frame || FAILED(frame->get_SystemWindow(&window)) || !window) {
    *why = L"There is no current frame to send input to (show and activate a frame first)";
    return nullptr;
  }
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
}

HRESULT FrameInput::pointer(PointerAction action, long x, long y, std::wstring* why) {
  if (!fits_coordinate(x) || !fits_coordinate(y)) {
    *why = L"A pointer position is a signed 16-bit value";
    return E_INVALIDARG;
  }
  HWND window = frame_window(why);
  if (!window) return E_FAIL;
  UINT message = WM_MOUSEMOVE;
  bool down = button_down_;
  if (action == PointerAction::down) {
    message = WM_LBUTTONDOWN;
    down = true;
  } else if (action == PointerAction::up) {
    message = WM_LBUTTONUP;
    down = false;
  }
  LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  HRESULT hr = send({window, message, static_cast<WPARAM>(down ? MK_LBUTTON : 0), at});
  if (SUCCEEDED(hr)) button_down_ = down;
  return hr;
}

HRESULT FrameInput::key(KeyAction action, long keyCode, std::wstring* why) {
  if (keyCode < 1 || keyCode > 254) {
    *why = L"A key code is a virtual-key value from 1 to 254";
    return E_INVALIDARG;
  }
  HWND window = frame_window(why);
  if (!window) return E_FAIL;
  bool down = action == KeyAction::down;
  bool alt = keyCode == VK_MENU ? down : alt_down_;
  // Repeat count 1, the scan code, the extended-key bit, the Alt bit; a release also has
  // the previous-state and transition bits.
  LPARAM flags = 1 | (static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(keyCode), MAPVK_VK_TO_VSC) & 0xFF) << 16);
  if (extended_key(keyCode)) flags |= 1 << 24;
  if (alt) flags |= 1 << 29;
  if (!down) flags |= static_cast<LPARAM>(3u << 30);
  // As the system does: keys with Alt held, Alt itself and F10 are system keys, which the
  // default window procedure turns into the menu's keyboard interface.
  bool system = alt || keyCode == VK_MENU || keyCode == VK_F10;
  UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  HRESULT hr = send({window, message, static_cast<WPARAM>(keyCode), flags});
  if (SUCCEEDED(hr) && keyCode == VK_MENU) alt_down_ = down;
  return hr;
}

HRESULT FrameInput::characters(const std::wstring& text, std::wstring* why) {
  HWND window = frame_window(why);
  if (!window) return E_FAIL;
  for (wchar_t c : text) {
    HRESULT hr = send({window, WM_CHAR, c, 1});
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace kzrun
