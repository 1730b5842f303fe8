// The window procedure that every frame's desktop window shares.
#include <windowsx.h>

#include "graphics/canvas/device_facts.h"
#include "shell/shell/shell.h"
#include "shell/system/system_internal.h"

namespace kz {

namespace {

// What the window's own procedure does with a message (an adopted window's), or the system.
LRESULT pass_on(WNDPROC previous, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                  : DefWindowProcW(hwnd, message, wParam, lParam);
}

// The ALT context bit is the only key state a desktop key message carries.
LONG key_state(LPARAM lParam) { return (lParam & (1 << 29)) ? KZ_KEYSTATE_ALT : 0; }

// A key that carries a character (VK_PACKET) holds the character where the flags would be.
LONG key_state_of_key(WPARAM key, LPARAM lParam) { return key == VK_PACKET ? 0 : key_state(lParam); }

}  // namespace

CShell::WindowRecord* CShell::record_of(HWND hwnd) {
  return hwnd ? reinterpret_cast<WindowRecord*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

LRESULT CALLBACK CShell::window_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = record_of(hwnd);
  if (record && record->shell && record->frame) {
    return record->shell->handle_message(*record, hwnd, message, wParam, lParam);
  }
  // A window adopted by a shell that is going keeps its own procedure to the end.
  return pass_on(record ? record->previous : nullptr, hwnd, message, wParam, lParam);
}

// The flag and the count change before the frames hear of it: a FrameFocusChanged handler
// may destroy either frame (and with it the record), and DestroyFrame then finds the
// count in step with the flag.
void CShell::set_active(WindowRecord& record, bool active) {
  if (active && !record.active) {
    record.active = 0xFF;
    ++active_frames_;
    Ref<IFrameInternal> previous = Ref<IFrameInternal>::share(current_);
    Ref<IFrameInternal> next = Ref<IFrameInternal>::share(record.frame);
    current_ = record.frame;
    if (previous != next.get()) {
      if (previous) previous->SetFrameFocus(false);
      if (current_ == next.get()) next->SetFrameFocus(true);  // unless that handler destroyed it
    }
  } else if (!active && record.active) {
    record.active = 0;
    --active_frames_;
  }
}

// The timer runs on the frame's window, or on another frame's when a handler destroyed it.
void CShell::start_activation_timer(HWND hwnd) {
  if (!IsWindow(hwnd) || !record_of(hwnd)) {
    hwnd = nullptr;
    for (const Ref<IFrameInternal>& f : frames_) {
      if (f->hwnd()) hwnd = f->hwnd();
    }
  }
  if (hwnd) SetTimer(hwnd, kActivationTimer, 1, nullptr);
}

// The shell tells the system object what happened only when the application made one.
Ref<ISystemInternal> CShell::existing_system() const {
  return query<ISystemInternal>(module()->slot(ModuleSlot::System));
}

// Runs from the one-shot timer, once the activation messages of a switch have all
// arrived, so that moving between two frames of the application is no switch at all.
void CShell::settle_activation() {
  Ref<ISystemInternal> system = existing_system();
  if (!system) return;
  if (active_frames_ == 0 && application_active_) {
    DWORD process = 0;
    // The thread's active window (GetActiveWindow) is null both when another process is
    // in front and while the focus moves between two frames under an X server, where the
    // activation messages of a switch arrive apart; the foreground window tells the two apart.
    HWND active = GetForegroundWindow();
    if (active) GetWindowThreadProcessId(active, &process);
    if (process != GetCurrentProcessId()) {
      system->OnDeactivated();
      application_active_ = false;
    }
  } else if (active_frames_ > 0 && !application_active_) {
    system->OnActivated();
    application_active_ = true;
  }
}

// Any handler may destroy the frame, and DestroyFrame deletes the record: the record is
// read only before the frame hears of the message, never after.
LRESULT CShell::handle_message(WindowRecord& record, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (offer_to_filters(hwnd, message, wParam, lParam)) return 0;
  // Both live through the call, whatever a handler destroys or releases.
  Ref<IShellInternal> keep = Ref<IShellInternal>::share(this);
  Ref<IFrameInternal> frame = Ref<IFrameInternal>::share(record.frame);
  WNDPROC previous = record.previous;
  LRESULT result = 0;
  switch (message) {
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        if (Ref<ISystemInternal> system = existing_system()) system->OnMinimized();
      }
      result = pass_on(previous, hwnd, message, wParam, lParam);
      break;
    case WM_ACTIVATE:
      set_active(record, LOWORD(wParam) != 0);
      start_activation_timer(hwnd);
      break;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
        set_active(record, (pos->flags & SWP_SHOWWINDOW) != 0);
        start_activation_timer(hwnd);
      }
      result = DefWindowProcW(hwnd, message, wParam, lParam);
      break;
    }
    case WM_TIMER:
      if (wParam == kActivationTimer) {
        KillTimer(hwnd, kActivationTimer);
        settle_activation();
      } else {
        result = DefWindowProcW(hwnd, message, wParam, lParam);
      }
      break;
    case WM_PAINT: {
      // BeginPaint gives the update rectangle as well: asking for it first costs the
      // system a second look at the window's update region on every paint.
      PAINTSTRUCT ps;
      SystemPaint outer = system_paint_;  // a handler may turn the loop into another WM_PAINT
      system_paint_ = {hwnd, BeginPaint(hwnd, &ps), ps.rcPaint};
      const RECT& r = ps.rcPaint;
      if (system_paint_.dc && !IsRectEmpty(&r)) {
        frame->OnPaint(static_cast<short>(r.left), static_cast<short>(r.top), static_cast<short>(r.right - r.left),
                       static_cast<short>(r.bottom - r.top));
      }
      EndPaint(hwnd, &ps);
      system_paint_ = outer;
      break;
    }
    case WM_DISPLAYCHANGE:
      // Canvases keep the depth of their device contexts; a new mode makes them ask again.
      note_display_change();
      result = pass_on(previous, hwnd, message, wParam, lParam);
      break;
    case WM_CLOSE: frame->OnClose(); break;
    case WM_ERASEBKGND:
      result = 1;  // the frame paints every pixel itself
      break;
    case WM_KEYDOWN: frame->OnKeyDown(static_cast<LONG>(wParam), key_state_of_key(wParam, lParam)); break;
    case WM_KEYUP: frame->OnKeyUp(static_cast<LONG>(wParam), key_state_of_key(wParam, lParam)); break;
    case WM_CHAR: frame->OnChar(static_cast<LONG>(wParam), key_state(lParam)); break;
    case WM_COMMAND:
      // The frame's menu bar; a child control's notification (lParam: its window) is no menu choice.
      if (lParam == 0) frame->OnCommand(LOWORD(wParam));
      break;
    case WM_MOUSEMOVE: {
      if (!(wParam & MK_LBUTTON)) break;
      short x = static_cast<short>(GET_X_LPARAM(lParam)), y = static_cast<short>(GET_Y_LPARAM(lParam));
      if (last_pen_frame_ == record.frame && x == last_pen_x_ && y == last_pen_y_) break;  // nothing moved
      last_pen_x_ = x;
      last_pen_y_ = y;
      last_pen_frame_ = record.frame;
      frame->OnPenMove(x, y);
      break;
    }
    case WM_LBUTTONDOWN:
      frame->OnPenDown(static_cast<short>(GET_X_LPARAM(lParam)), static_cast<short>(GET_Y_LPARAM(lParam)));
      break;
    case WM_LBUTTONUP:
      frame->OnPenUp(static_cast<short>(GET_X_LPARAM(lParam)), static_cast<short>(GET_Y_LPARAM(lParam)));
      break;
    default:
      result = pass_on(previous, hwnd, message, wParam, lParam);
      break;
  }
  return result;
}

}  // namespace kz
