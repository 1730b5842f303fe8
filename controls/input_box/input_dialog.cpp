/*
 * Asks one question and blocks the caller until it is answered. run opens the dialog, lets wait
 * turn the shell's event loop while result_ is kOpen, reads the answer and then closes. Clicked,
 * FilterMessage and wait each end the loop by setting result_, and the first answer stands. close
 * also runs after an open that failed halfway, so it tests what was made before letting go of it.
 */
#include "controls/input_box/input_dialog.h"

#include <olectl.h>

#include "module/module.h"
#include "module/unique.h"

namespace kz {

namespace {

constexpr short kWidth = 200, kHeight = 125;
// kButtonRight is measured from the client's right edge to a button's left edge: 69 less the width
// of 65 leaves a margin of 4.
constexpr short kButtonWidth = 65, kButtonHeight = 20, kButtonRight = 69;
constexpr short kMargin = 4, kEditHeight = 20;
constexpr long kBackColor = 0xC0C0C0;
constexpr LONG kWaitMs = 50;  // between turns of the dialog's loop, when no message came

// The message that gives the dialog its focus back, after the loss has been handled.
UINT refocus_message() {
  // Registered once and then reused; the system gives such messages numbers from 0xC000 up, apart
  // from the WM_ constants.
  static const UINT message = RegisterWindowMessageA("KZInputDialogRefocus");
  return message;
}

// The characters are copied while the text is locked, so the result outlives the lock. A null
// text, or one that cannot be locked, becomes an empty string.
UniqueBstr bstr_of(HostString* text) {
  const WCHAR* chars = L"";
  if (!text || FAILED(text->LockWide(&chars))) return UniqueBstr(SysAllocString(L""));
  UniqueBstr result(SysAllocString(chars));
  text->UnlockWide();
  return result;
}

}  // namespace

HRESULT InputDialog::run(Module* module, HostString* prompt, HostString* title, HostString* text, short left, short top,
                         HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  Ref<InputDialog> dialog = make_self<InputDialog>(module);
  if (!dialog) return E_OUTOFMEMORY;
  HRESULT hr = dialog->open(prompt, title, text, left, top);
  if (SUCCEEDED(hr)) {
    dialog->wait();
    if (dialog->result_ == kOk) {
      // Read before close, which lets go of the edit control that holds the text.
      hr = dialog->edit_.text(result);
    } else {
      *result = module->empty_string();
      (*result)->AddRef();
    }
  }
  dialog->close();
  return hr;
}

HRESULT InputDialog::open(HostString* prompt, HostString* title, HostString* text, short left, short top) {
  HRESULT hr = module_->create_object(CLSID_CShell, IID_IShell, shell_.put_void());
  if (SUCCEEDED(hr)) hr = shell_->QueryInterface(__uuidof(IShellInternal), shell_internal_.put_void());
  if (SUCCEEDED(hr)) hr = shell_->QueryInterface(IID_IEventManager, events_.put_void());
  if (SUCCEEDED(hr))
    hr = shell_->CreateFrame(left, top, kWidth, kHeight, VARIANT_TRUE, KZ_BORDERSTYLE_THIN, frame_.put());
  if (FAILED(hr)) return hr;
  LONG window = 0;
  frame_->get_SystemWindow(&window);
  hwnd_ = reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
  frame_->put_Title(bstr_of(title).get());
  // The whole frame in screen coordinates, kept because FilterMessage tests pointer positions
  // against it.
  hr = frame_->GetBounds(&left_, &top_, &width_, &height_);
  if (SUCCEEDED(hr)) hr = frame_->get_window(root_.put());
  short client_width = 0, client_height = 0;
  if (SUCCEEDED(hr)) hr = root_->get_Width(&client_width);
  if (SUCCEEDED(hr)) hr = root_->get_Height(&client_height);
  if (FAILED(hr)) return hr;

  // The buttons stand at the right edge, the prompt beside them, the edit field below.
  short button_left = static_cast<short>(client_width - kButtonRight);
  // Named here so that the strings live until the place calls below have used them.
  const UniqueBstr texts[] = {bstr_of(prompt), UniqueBstr(SysAllocString(L"Ok")),
                              UniqueBstr(SysAllocString(L"Cancel"))};
  // With a client width of 194 the buttons start at 125 and the label is 117 wide, ending at 121,
  // one margin short of them. Its height, 44, is that of both buttons and the gap between.
  hr = place(__uuidof(DialogLabelClass), __uuidof(IDialogControl), kMargin, kMargin,
             static_cast<short>(button_left - 2 * kMargin), 2 * kButtonHeight + kMargin, texts[0].get(),
             prompt_.put_void());
  if (SUCCEEDED(hr)) {
    hr = place(__uuidof(DialogButtonClass), __uuidof(IDialogButton), button_left, kMargin, kButtonWidth, kButtonHeight,
               texts[1].get(), ok_.put_void());
  }
  if (SUCCEEDED(hr)) {
    hr = place(__uuidof(DialogButtonClass), __uuidof(IDialogButton), button_left,
               static_cast<short>(2 * kMargin + kButtonHeight), kButtonWidth, kButtonHeight, texts[2].get(),
               cancel_.put_void());
  }
  // Each button now holds a reference to the dialog, and the dialog holds the buttons; close
  // breaks this circle with Unadvise.
  if (SUCCEEDED(hr)) hr = ok_->Advise(this);
  if (SUCCEEDED(hr)) hr = cancel_->Advise(this);
  if (FAILED(hr)) return hr;

  // The field sits one margin above the bottom, but no higher than 52, since Cancel ends at 48. A
  // client height of 100 gives 76; one of 70 would give 46 and is raised to 52.
  short edit_top = static_cast<short>(client_height - kEditHeight - kMargin);
  if (edit_top < 3 * kMargin + 2 * kButtonHeight) edit_top = 3 * kMargin + 2 * kButtonHeight;
  hr = root_->CreateChildWindow(kMargin, edit_top, static_cast<short>(client_width - 2 * kMargin), kEditHeight,
                                VARIANT_TRUE, edit_window_.put());
  if (SUCCEEDED(hr)) hr = edit_.create(module_, edit_window_.get(), text);
  if (SUCCEEDED(hr)) hr = paint_what_no_control_paints();
  if (FAILED(hr)) return hr;

  // The filter goes in only once everything is built, and filtering_ is set only on success, so
  // that close removes just what was added.
  hr = shell_internal_->AddMessageFilter(this);
  if (FAILED(hr)) return hr;
  filtering_ = true;
  shell_->ShowFrame(frame_.get());
  return edit_window_->GrabFocus();
}

// A control of the host's control module in a new child window of the dialog.
HRESULT InputDialog::place(const CLSID& clsid, REFIID iid, short left, short top, short width, short height,
                           BSTR caption, void** control) {
  Ref<IWindow> window;
  HRESULT hr = root_->CreateChildWindow(left, top, width, height, VARIANT_TRUE, window.put());
  Ref<IDialogControl> made;
  if (SUCCEEDED(hr)) hr = module_->create_object(clsid, __uuidof(IDialogControl), made.put_void());
  if (SUCCEEDED(hr)) hr = made->Attach(window.get());
  if (FAILED(hr)) return hr;
  made->SetCaption(caption);
  made->SetBackColor(kBackColor);
  made->SetFontName(UniqueBstr(SysAllocString(L"Tahoma")).get());
  hr = made->QueryInterface(iid, control);
  // On failure the caller gets no pointer through which close could detach the control later, so
  // it leaves its window here.
  if (FAILED(hr)) made->Detach();
  return hr;
}

// The background and the edit field's caret, advised after the field on its window.
HRESULT InputDialog::paint_what_no_control_paints() {
  Ref<ISystemShell> system_shell;
  HRESULT hr = shell_->QueryInterface(IID_ISystemShell, system_shell.put_void());
  if (FAILED(hr)) return hr;
  Ref<DialogPainter> painter = make_self<DialogPainter>(system_shell.get(), root_.get(), kBackColor);
  if (!painter) return E_OUTOFMEMORY;
  IWindowEvents* sink = painter.get();
  hr = background_events_.advise(root_.get(), DIID__IWindowEvents_dispatch, sink);
  if (SUCCEEDED(hr)) hr = caret_events_.advise(edit_window_.get(), DIID__IWindowEvents_dispatch, sink);
  if (SUCCEEDED(hr)) root_->Invalidate();
  return hr;
}

// Asks both the frame for its handle and the system whether the window remembered in hwnd_ still
// exists.
bool InputDialog::frame_alive() {
  LONG window = 0;
  return frame_ && SUCCEEDED(frame_->get_SystemWindow(&window)) && window != 0 && IsWindow(hwnd_);
}

// Runs the shell's loop until an answer comes. A frame destroyed under the dialog (by an
// application handler) answers Cancel: nothing could answer it any more.
void InputDialog::wait() {
  // Handlers run inside the loop may drop references to the dialog, and result_ is read again
  // after them.
  Ref<InputDialog> keep = Ref<InputDialog>::share(this);
  while (result_ == kOpen) {
    if (!frame_alive()) {
      result_ = kCancel;
      break;
    }
    events_->Flush();
    // Flush may already have delivered the answer; then the loop ends without another wait.
    if (result_ == kOpen) events_->Iterate(kWaitMs);
  }
}

// The order matters: first the filter and the buttons are cut off so that no answer comes in, then
// the painter's subscriptions end while their windows are still held, and the frame is destroyed
// last, through the shell.
void InputDialog::close() {
  if (filtering_) shell_internal_->RemoveMessageFilter(this);
  filtering_ = false;
  if (ok_) ok_->Unadvise();
  if (cancel_) cancel_->Unadvise();
  for (IDialogControl* control :
       {prompt_.get(), static_cast<IDialogControl*>(ok_.get()), static_cast<IDialogControl*>(cancel_.get())}) {
    if (control) control->Detach();
  }
  prompt_.reset();
  ok_.reset();
  cancel_.reset();
  background_events_.end();
  caret_events_.end();
  edit_.destroy();
  edit_window_.reset();
  root_.reset();
  if (frame_) shell_->DestroyFrame(frame_.get());
  frame_.reset();
  // Posted after the filter is gone, so this dialog cannot take the quit a second time.
  if (quit_) PostQuitMessage(static_cast<int>(quit_code_));
  quit_ = false;
}

// The modality hook: the dialog keeps the focus and the pointer while it is open.
STDMETHODIMP InputDialog::FilterMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // S_FALSE lets a message go on to its window, S_OK stops it here. Once answered, the dialog
  // stops nothing.
  if (result_ != kOpen) return S_FALSE;
  switch (message) {
    case WM_CLOSE:
      if (hwnd != hwnd_) return S_FALSE;
      result_ = kCancel;  // the close box answers like Cancel
      return S_OK;
    case WM_KILLFOCUS:
      // Taken back once the change is over: a SetFocus while it happens is undone by it.
      if (hwnd == hwnd_) PostMessageA(hwnd_, refocus_message(), 0, 0);
      return S_FALSE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      // Coordinates are signed: 0xFFF6 is -10, a point left of the window's client area. Without
      // the casts it would read as 65526.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (hwnd) ClientToScreen(hwnd, &point);
      // The right and bottom edges are outside: left_ 20 with width_ 200 covers 20 to 219.
      bool inside = point.x >= left_ && point.x < left_ + width_ && point.y >= top_ && point.y < top_ + height_;
      return inside ? S_FALSE : S_OK;
    }
    case WM_QUIT:
      // The application is ending: the dialog answers Cancel and the quit goes on to the outer loop.
      quit_ = true;
      quit_code_ = wParam;
      result_ = kCancel;
      return S_OK;
    default:
      // The number is known only at run time, so it cannot be a case label.
      if (message == refocus_message() && hwnd == hwnd_) {
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        return S_OK;
      }
      return S_FALSE;
  }
}

// The sender comes as IDialogControl, so both buttons are asked for that interface before pointers
// are compared. A missing button leaves its pointer null, which cannot match because a null sender
// has been turned away.
STDMETHODIMP InputDialog::Clicked(IDialogControl* button) {
  if (result_ != kOpen || !button) return S_OK;
  Ref<IDialogControl> ok, cancel;
  if (ok_) ok_->QueryInterface(__uuidof(IDialogControl), ok.put_void());
  if (cancel_) cancel_->QueryInterface(__uuidof(IDialogControl), cancel.put_void());
  if (button == ok.get())
    result_ = kOk;
  else if (button == cancel.get())
    result_ = kCancel;
  return S_OK;
}

}  // namespace kz
