/*
 * Runs the module's window system: it makes or adopts system windows as frames, pumps their
 * messages and gets them painted. ProcessEvents runs deferred calls, flushes the invalid list,
 * then offers one message to the filters before dispatching it; Loop, Iterate and Flush are three
 * ways to drive it. Painting goes from the invalid list through paint_area to the frame, whose
 * windows draw into one shared off-screen buffer, and update_frame copies the area to the system
 * window. frames_ holds a reference to each live frame, and DestroyFrame clears focus, capture and
 * caret before the frame lets go of its tree.
 */
#include "shell/shell/shell.h"

#include <algorithm>
#include <string>

#include "graphics/colors/logical_colors.h"
#include "graphics/factory/image_factory_internal.h"
#include "graphics/image/palette.h"
#include "shell/frame/frame.h"
#include "shell/shell/canvas_link.h"
#include "shell/window/window.h"

namespace kz {

namespace {

constexpr HRESULT kFilterNotFound = 0x80040200;

// Handles travel through automation as LONG. Widening through INT_PTR sign-extends, which is how a
// 64-bit process gets the handle back from its 32-bit value.
HWND to_hwnd(LONG window) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(window)); }

// Puts value in slot with a reference of its own; null empties the slot. The new reference is
// taken before the old one is released, so storing the object already there cannot destroy it.
template <class T>
void replace(T*& slot, T* value) {
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

}  // namespace

// A failed start does not stop construction: the result is kept in started_, and CreateFrame and
// CreateFrameFromWindow return it.
CShell::CShell(Module* module) : ObjectBase(module) { started_ = start(); }

// Frames go while the focus, capture and caret slots are still valid, because DestroyFrame looks
// through them. DestroyFrame takes the last frame out of frames_, so the loop ends. Deferred calls
// still waiting are deleted without being run.
CShell::~CShell() {
  invalid_.clear();
  while (!frames_.empty()) DestroyFrame(frames_.back()->automation());
  while (deferred_) {
    DeferredCall* next = deferred_->next;
    delete deferred_;
    deferred_ = next;
  }
  for (UINT i = 0; i < filter_count_; ++i) filters_[i]->Release();
  if (filters_) module()->host()->FreeBlock(reinterpret_cast<void**>(&filters_));
  for (IUnknown* source : sources_) source->Release();
  for (auto& pair : hook_map_) {
    pair.first->Release();
    pair.second->Release();
  }
  replace<CWindow>(focus_, nullptr);
  replace<CWindow>(capture_, nullptr);
  replace<CWindow>(caret_window_, nullptr);
  replace<IImage>(caret_image_, nullptr);
  replace<IPalette>(logical_palette_, nullptr);
  if (screen_canvas_) screen_canvas_->Release();
  if (screen_dc_) ReleaseDC(nullptr, screen_dc_);
  // The bitmap is deleted last, after the device context it is selected into is gone. Without a
  // canvas nobody else owns that context, so the shell selects the saved bitmap back and deletes
  // the context here.
  if (offscreen_canvas_) {
    offscreen_canvas_->Release();  // deletes the memory device context it was given
  } else if (offscreen_dc_) {
    SelectObject(offscreen_dc_, offscreen_saved_);
    DeleteDC(offscreen_dc_);
  }
  if (offscreen_bitmap_) DeleteObject(offscreen_bitmap_);
}

// ---- One IDispatch for the three automation faces ---------------------------------------------

namespace {
// The face number sits in bits 24 to 27 of a member id: 0 for IShell2, 1 for IEventManager2, 2 for
// ISystemShell2.
constexpr DISPID kFaceMask = 0x0F000000;
constexpr DISPID kFaceShift = 24;
}  // namespace

// Tries the three interfaces in turn and moves on only when the name is unknown, so a name found
// in two of them belongs to the earlier one. Other errors are returned at once.
STDMETHODIMP CShell::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  HRESULT hr = Dispatch<IShell2>::GetIDsOfNames(iid, names, count, lcid, ids);
  if (hr != DISP_E_UNKNOWNNAME) return hr;
  hr = Dispatch<IEventManager2>::GetIDsOfNames(iid, names, count, lcid, ids);
  DISPID face = 1;
  if (hr == DISP_E_UNKNOWNNAME) {
    hr = Dispatch<ISystemShell2>::GetIDsOfNames(iid, names, count, lcid, ids);
    face = 2;
  }
  // Marks which interface answered: 0x60020005 becomes 0x61020005 for face 1 and 0x62020005 for
  // face 2. Only ids[0] is a member; the ids after it are parameters of that member and stay as
  // they are.
  if (SUCCEEDED(hr)) ids[0] ^= face << kFaceShift;
  return hr;
}

STDMETHODIMP CShell::Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argError) {
  // Type-library member ids of these interfaces are 0x6002xxxx, whose face bits are clear.
  DISPID face = (member & kFaceMask) >> kFaceShift;
  DISPID plain = member & ~kFaceMask;
  switch (face) {
    case 1: return Dispatch<IEventManager2>::Invoke(plain, iid, lcid, flags, params, result, exception, argError);
    case 2: return Dispatch<ISystemShell2>::Invoke(plain, iid, lcid, flags, params, result, exception, argError);
    // The id passes unmasked: negative standard ids such as DISPID_NEWENUM (-4) have the face bits
    // set to 15 and must reach IShell2 whole.
    default: return Dispatch<IShell2>::Invoke(member, iid, lcid, flags, params, result, exception, argError);
  }
}

// ---- Start-up ---------------------------------------------------------------------------

HRESULT CShell::start() {
  HRESULT hr = class_.start(module_instance(), window_procedure);
  if (FAILED(hr)) return hr;
  make_screen_canvases();
  return S_OK;
}

// The screen canvas over the whole screen and the screen-sized off-screen buffer that
// windows paint into. The buffer's device context exists even when no canvas class does.
void CShell::make_screen_canvases() {
  screen_dc_ = GetDC(nullptr);
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  int depth = GetDeviceCaps(screen_dc_, BITSPIXEL) * GetDeviceCaps(screen_dc_, PLANES);
  // With BI_BITFIELDS the three channel masks must follow the header directly in memory, so one
  // struct holds both.
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // top-down
  info.header.biPlanes = 1;
  if (depth == 16) {
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
  } else {
    // 24-bit and deeper screens, and palette screens, get plain 32-bit RGB.
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
  }
  void* bits = nullptr;
  offscreen_bitmap_ = CreateDIBSection(screen_dc_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                       nullptr, 0);
  offscreen_dc_ = CreateCompatibleDC(screen_dc_);
  if (offscreen_bitmap_ && offscreen_dc_) offscreen_saved_ = SelectObject(offscreen_dc_, offscreen_bitmap_);
  // IUnknown is a base of several of the shell's interfaces, so the cast names one of them to be
  // unambiguous. The two results below are not checked: a missing canvas shows later as E_FAIL
  // from GetScreenCanvas or GetOffscreenCanvas.
  IUnknown* self = static_cast<IShellInternal*>(this);
  make_attached_canvas(module(), self, offscreen_dc_, 0, 0, static_cast<short>(width), static_cast<short>(height),
                       &offscreen_canvas_);
  make_attached_canvas(module(), self, screen_dc_, 0, 0, static_cast<short>(width), static_cast<short>(height),
                       &screen_canvas_);
}

// ---- Event loop -------------------------------------------------------------------------

void CShell::run_deferred(DeferredCall*& list) {
  while (DeferredCall* call = list) {
    // The call is unlinked before it runs, so a nested event loop started by it does not run it
    // again. The list is read afresh each turn, so calls posted meanwhile go to the end and run in
    // this same pass.
    list = call->next;
    call->function(call->argument);
    delete call;
  }
}

void CShell::append_deferred(DeferredCall*& list, DeferredCall* call) {
  DeferredCall** link = &list;
  while (*link) link = &(*link)->next;
  *link = call;
}

STDMETHODIMP CShell::PostDeferredCall(DeferredFunction function, void* argument) {
  if (!function) return E_POINTER;
  auto* call = new (std::nothrow) DeferredCall{function, argument, nullptr};
  if (!call) return E_OUTOFMEMORY;
  append_deferred(deferred_, call);
  return S_OK;
}

STDMETHODIMP CShell::PostLoopDeferredCall(DeferredFunction function, void* argument) {
  if (!function) return E_POINTER;
  // The call belongs to the innermost Loop and runs after its current message, or when that Loop
  // ends. With no Loop running it is refused, not kept for later.
  if (!loop_) return S_FALSE;
  auto* call = new (std::nothrow) DeferredCall{function, argument, nullptr};
  if (!call) return E_OUTOFMEMORY;
  append_deferred(loop_->deferred, call);
  return S_OK;
}

// A registered source keeps ProcessEvents from returning early when there are no frames, filters
// or deferred calls. Registering the same source twice holds it twice and takes two calls of
// UnregisterEventSource to undo.
STDMETHODIMP CShell::RegisterEventSource(IUnknown* source) {
  if (!source) return E_POINTER;
  source->AddRef();
  sources_.push_back(source);
  return S_OK;
}

STDMETHODIMP CShell::UnregisterEventSource(IUnknown* source) {
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return S_FALSE;
  sources_.erase(it);
  source->Release();
  return S_OK;
}

// Filters are asked in the order they were added; the first S_OK takes the message, and neither
// later filters nor the window procedure see it.
bool CShell::offer_to_filters(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  for (UINT i = 0; i < filter_count_; ++i) {
    if (filters_[i]->FilterMessage(hwnd, message, wParam, lParam) == S_OK) return true;
  }
  return false;
}

// One turn handles one message: timeoutMs -1 waits without limit, a positive value waits up to
// that many milliseconds, and 0 just looks. S_OK means a message was handled, S_FALSE that none
// came or none could come, kLoopTerminated that Loop was asked to end. Loop passes runLoop with
// -1, which repeats the turn until a result other than S_OK.
HRESULT CShell::ProcessEvents(LONG timeoutMs, bool runLoop) {
  AddRef();  // a handler may release the application's last reference
  HRESULT result = S_OK;
  for (;;) {
    if (runLoop && loop_ && loop_->terminated) {
      result = kLoopTerminated;
      break;
    }
    run_deferred(deferred_);
    if (!deferred_ && filter_count_ == 0 && frames_.empty() && sources_.empty()) {
      // Nothing could produce an event: do not wait for one.
      invalid_.clear();
      result = S_FALSE;
      break;
    }
    invalid_.flush();  // every pending area is painted before the next message

    MSG msg;
    if (timeoutMs == -1) {
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == -1) {
        result = E_FAIL;
        break;
      }
      if (got == 0) {
        if (loop_) loop_->terminated = 0xFF;  // WM_QUIT
        if (!runLoop) break;
        continue;
      }
    } else {
      if (timeoutMs > 0 &&
          MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeoutMs), QS_ALLINPUT) == WAIT_TIMEOUT) {
        result = S_FALSE;
        break;
      }
      // A wake-up does not promise a message: sent messages are delivered inside PeekMessage
      // itself, and then there may be nothing left to return.
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        result = S_FALSE;
        break;
      }
      if (msg.message == WM_QUIT && loop_) loop_->terminated = 0xFF;
    }
    if (!offer_to_filters(msg.hwnd, msg.message, msg.wParam, msg.lParam)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Calls posted to the loop while the message was handled run before the next turn tests for
    // termination, so Terminate does not lose them.
    if (runLoop && loop_) run_deferred(loop_->deferred);
    if (!(runLoop && timeoutMs == -1)) break;
  }
  // This release may destroy the shell, so it comes after the last use of a member, and the paths
  // above break out of the loop instead of returning, to reach it.
  Release();
  return result;
}

STDMETHODIMP CShell::Iterate(LONG timeout) { return ProcessEvents(timeout, false); }

STDMETHODIMP CShell::Flush() {
  while (ProcessEvents(0, false) == S_OK) {
  }
  return S_OK;
}

// The loop's state lives on this stack frame and links to the loop around it, so loops nest and
// Terminate ends just the innermost one.
STDMETHODIMP CShell::Loop() {
  LoopState state{loop_, nullptr, 0};
  loop_ = &state;
  HRESULT hr = ProcessEvents(-1, true);
  // Leftover calls run while loop_ still points to this state: one of them may post another, which
  // then joins the same list and runs too.
  run_deferred(state.deferred);
  invalid_.clear();
  loop_ = state.previous;
  return hr;
}

STDMETHODIMP CShell::Terminate() {
  // Just a flag: the message being handled finishes first, and the loop ends at its next turn.
  // Outside Loop the call does nothing and still succeeds.
  if (loop_) loop_->terminated = 0xFF;
  return S_OK;
}

STDMETHODIMP CShell::Terminated(VARIANT_BOOL* hasTerminated) {
  if (!hasTerminated) return E_POINTER;
  if (!loop_) {
    *hasTerminated = VARIANT_FALSE;
    return S_FALSE;
  }
  *hasTerminated = loop_->terminated ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CShell::EnqueKey(LONG keyCode) {
  if (!current_ || !current_->hwnd()) return S_FALSE;
  PostMessageA(current_->hwnd(), WM_CHAR, static_cast<WPARAM>(keyCode), 0);
  return S_OK;
}

// ---- Message filters --------------------------------------------------------------------

STDMETHODIMP CShell::AddMessageFilter(IMessageFilter* filter) {
  if (!filter) return E_POINTER;
  // Reallocation works on a copy of the pointer; filters_ and filter_count_ change only after it
  // succeeds, so a failure leaves the old array in use.
  void* block = filters_;
  HRESULT hr = module()->host()->ReallocBlock(&block, (filter_count_ + 1) * sizeof(IMessageFilter*));
  if (FAILED(hr)) return hr;
  filters_ = static_cast<IMessageFilter**>(block);
  filter->AddRef();
  filters_[filter_count_++] = filter;
  return S_OK;
}

STDMETHODIMP CShell::RemoveMessageFilter(IMessageFilter* filter) {
  for (UINT i = 0; i < filter_count_; ++i) {
    if (filters_[i] != filter) continue;
    // Closes the gap and keeps the order: with three filters, removing the one at index 1 moves
    // the last to index 1 and leaves a count of 2. The block keeps its size. A filter added twice
    // loses just its first entry.
    std::copy(filters_ + i + 1, filters_ + filter_count_, filters_ + i);
    --filter_count_;
    filter->Release();
    return S_OK;
  }
  return kFilterNotFound;
}

// ---- Invalid list -----------------------------------------------------------------------

STDMETHODIMP CShell::AddInvalidateWindow(CWindow* window, short left, short top, short width, short height) {
  // A null window means the whole current frame. A window outside a frame, or no current frame,
  // leaves nothing to paint, which counts as success.
  CFrame* frame = window ? window->owning_frame() : current_;
  if (!frame) return S_OK;
  invalid_.add(frame->automation(), window ? window->automation() : nullptr, left, top, width, height);
  return S_OK;
}

STDMETHODIMP CShell::AddInvalidate(IWindow* window, short Left, short Top, short Width, short Height) {
  CWindow* internal = nullptr;
  if (window && !(internal = internal_of<CWindow>(window))) return E_NOINTERFACE;
  return AddInvalidateWindow(internal, Left, Top, Width, Height);
}

STDMETHODIMP CShell::ClearInvalidList() {
  invalid_.clear();
  return S_OK;
}

STDMETHODIMP CShell::FlushInvalidList() {
  invalid_.flush();
  return S_OK;
}

STDMETHODIMP CShell::FlushInvalidListWindow(IWindow* window) {
  // Entries are matched by pointer, so window has to be the same IWindow pointer that
  // AddInvalidateWindow stored through automation().
  invalid_.flush_window(window);
  return S_OK;
}

void CShell::paint_area(IUnknown* frame, IUnknown* window, short left, short top, short width, short height) {
  // The casts undo what AddInvalidateWindow did: it stored IFrame and IWindow pointers as
  // IUnknown. An IUnknown obtained from QueryInterface could point to another base of the object
  // and would not fit these casts.
  static_cast<IFrame*>(frame)->Paint(left, top, width, height, static_cast<IWindow*>(window));
}

STDMETHODIMP CShell::update_frame(CFrame* frame, short left, short top, short width, short height) {
  if (!frame || !frame->hwnd() || !offscreen_dc_) return S_FALSE;
  HDC dc = GetDC(frame->hwnd());
  if (!dc) return E_FAIL;
  // Buffer and client area share one coordinate system: an area at 10,20 in the buffer goes to
  // 10,20 in the window. The frames share the buffer, so the copy has to follow the frame's own
  // painting before another frame paints over it.
  BOOL copied = BitBlt(dc, left, top, width, height, offscreen_dc_, left, top, SRCCOPY);
  ReleaseDC(frame->hwnd(), dc);
  return copied ? S_OK : E_FAIL;
}

STDMETHODIMP CShell::UpdateFrame(IFrame* frame, short Left, short Top, short Width, short Height) {
  CFrame* f = frame_of(frame);
  return f ? update_frame(f, Left, Top, Width, Height) : E_INVALIDARG;
}

// ---- Frames -----------------------------------------------------------------------------

CFrame* CShell::frame_of(IFrame* frame) const {
  // The pointer counts only while the frame is in frames_, so a frame already destroyed, or one of
  // another shell, gives null even if the application still holds it.
  CFrame* f = internal_of<CFrame>(frame);
  return std::find(frames_.begin(), frames_.end(), f) != frames_.end() ? f : nullptr;
}

STDMETHODIMP CShell::CreateFrame(short Left, short Top, short Width, short Height, VARIANT_BOOL visible,
                                 BorderStyleConstants borderStyle, IFrame** frame) {
  if (!frame) return E_POINTER;
  *frame = nullptr;
  if (FAILED(started_)) return started_;
  // Thin and thick borders get an ordinary window with a system menu, other styles a popup.
  // WS_VISIBLE is not set, so the window stays hidden until its frame is attached and can paint.
  DWORD style = (borderStyle == KZ_BORDERSTYLE_THIN || borderStyle == KZ_BORDERSTYLE_THICK) ? WS_SYSMENU
                                                                                             : WS_POPUP;
  HWND hwnd = CreateWindowExA(0, class_.name(), nullptr, style, Left, Top, Width, Height, nullptr, nullptr,
                              module_instance(), nullptr);
  if (!hwnd) return E_FAIL;
  HRESULT hr = adopt_window(hwnd, nullptr, frame);
  if (FAILED(hr)) {
    ::DestroyWindow(hwnd);
    return hr;
  }
  if (visible) SetWindowVisible(static_cast<LONG>(reinterpret_cast<INT_PTR>(hwnd)), VARIANT_TRUE);
  return S_OK;
}

// Builds the frame around hwnd. previous is the window's own procedure when it belongs to someone
// else, and null for a window that already uses the shell's; DestroyFrame later decides by it
// whether to give the window back or destroy it.
HRESULT CShell::adopt_window(HWND hwnd, WNDPROC previous, IFrame** result) {
  CFrame* frame = nullptr;
  RECT client{};
  GetClientRect(hwnd, &client);
  ICanvas* canvas = nullptr;
  HDC dc = GetDC(hwnd);
  // The frame's canvas draws straight onto its system window.
  make_attached_canvas(module(), static_cast<IShellInternal*>(this), dc, 0, 0, static_cast<short>(client.right),
                       static_cast<short>(client.bottom), &canvas);
  HRESULT hr = CFrame::make(module(), this, hwnd, dc, canvas, &frame);  // dc passes to the frame
  if (canvas) canvas->Release();
  if (FAILED(hr)) return hr;
  auto* record = new (std::nothrow) WindowRecord{this, frame, 0, previous};
  if (!record) {
    frame->Release();
    return E_OUTOFMEMORY;
  }
  frames_.push_back(frame);  // the shell keeps the reference of make
  // The record must be in place before the procedure is replaced, so that window_procedure can
  // find the frame from the first message it gets.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  if (previous) SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_procedure));
  frame->AddRef();
  *result = frame->automation();
  return S_OK;
}

STDMETHODIMP CShell::CreateFrameFromWindow(LONG window, IFrame** frame) {
  if (!frame) return E_POINTER;
  *frame = nullptr;
  HWND hwnd = to_hwnd(window);
  if (!IsWindow(hwnd)) return E_HANDLE;
  if (FAILED(started_)) return started_;
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  // A window that already uses window_procedure is recorded without a previous one; it would
  // otherwise be its own predecessor. DestroyFrame then destroys it like a window from
  // CreateFrame.
  return adopt_window(hwnd, previous == window_procedure ? nullptr : previous, frame);
}

// Drops the shell's pointers into the frame's tree. It has to run before detach, which takes the
// windows out of the frame, so that owning_frame still answers.
void CShell::forget_frame(CFrame* frame) {
  if (current_ == frame) current_ = nullptr;
  if (last_pen_frame_ == frame) last_pen_frame_ = nullptr;
  if (focus_ && focus_->owning_frame() == frame) replace<CWindow>(focus_, nullptr);
  if (caret_window_ && caret_window_->owning_frame() == frame) replace<CWindow>(caret_window_, nullptr);
  // Goes through set_capture_window, not replace, so that the Win32 capture is released too.
  if (capture_ && capture_->owning_frame() == frame) set_capture_window(nullptr);
}

STDMETHODIMP CShell::DestroyFrame(IFrame* frame) {
  CFrame* f = frame_of(frame);
  if (!f) return E_INVALIDARG;
  // Out of the list first: a handler that calls DestroyFrame again for this frame during the
  // teardown gets E_INVALIDARG. The list's reference is kept until the final Release.
  frames_.erase(std::find(frames_.begin(), frames_.end(), f));
  forget_frame(f);
  HWND hwnd = f->hwnd();
  f->detach();  // while its system window still exists
  if (hwnd) {
    auto* record = reinterpret_cast<WindowRecord*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (record && record->active) --active_frames_;
    // Cleared before the record is deleted: DestroyWindow still sends messages to the window, and
    // they must not find a deleted record.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    if (record && record->previous) {
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->previous));
      delete record;  // the adopted window lives on with its own procedure
    } else {
      delete record;
      ::DestroyWindow(hwnd);
    }
  }
  f->Release();
  return S_OK;
}

STDMETHODIMP CShell::ShowFrame(IFrame* frame) {
  CFrame* f = frame_of(frame);
  if (!f) return E_INVALIDARG;
  EnableWindow(f->hwnd(), TRUE);
  f->put_Enabled(VARIANT_TRUE);
  HRESULT hr = SetWindowVisible(static_cast<LONG>(reinterpret_cast<INT_PTR>(f->hwnd())), VARIANT_TRUE);
  SetForegroundWindow(f->hwnd());
  return hr;
}

STDMETHODIMP CShell::GetCurrentFrame(IFrame** frame) {
  if (!frame) return E_POINTER;
  *frame = current_ ? current_->automation() : nullptr;
  if (*frame) (*frame)->AddRef();
  return current_ ? S_OK : S_FALSE;
}

STDMETHODIMP CShell::GetFrameCanvas(IFrame* frame, ICanvas** canvas) {
  if (!canvas) return E_POINTER;
  *canvas = nullptr;
  CFrame* f = frame_of(frame);
  return f ? f->get_canvas(canvas) : E_INVALIDARG;
}

STDMETHODIMP CShell::GetScreenCanvas(ICanvas** canvas) {
  if (!canvas) return E_POINTER;
  *canvas = screen_canvas_;
  if (screen_canvas_) screen_canvas_->AddRef();
  return screen_canvas_ ? S_OK : E_FAIL;  // the canvas could not be made at start-up
}

STDMETHODIMP CShell::GetOffscreenCanvas(ICanvas** canvas) {
  if (!canvas) return E_POINTER;
  *canvas = offscreen_canvas_;
  if (offscreen_canvas_) offscreen_canvas_->AddRef();
  return offscreen_canvas_ ? S_OK : E_FAIL;
}

// ---- System windows ---------------------------------------------------------------------

STDMETHODIMP CShell::DestroyWindow(LONG window) {
  HWND hwnd = to_hwnd(window);
  if (!hwnd) return E_HANDLE;
  return ::DestroyWindow(hwnd) ? S_OK : E_FAIL;
}

STDMETHODIMP CShell::GetWindowClientBounds(LONG window, short* Left, short* Top, short* Width, short* Height) {
  if (!Left || !Top || !Width || !Height) return E_POINTER;
  HWND hwnd = to_hwnd(window);
  RECT r{};
  if (!hwnd || !GetClientRect(hwnd, &r)) return E_HANDLE;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  *Left = static_cast<short>(origin.x);
  *Top = static_cast<short>(origin.y);
  *Width = static_cast<short>(r.right);
  *Height = static_cast<short>(r.bottom);
  return S_OK;
}

STDMETHODIMP CShell::GetWindowBounds(LONG window, short* Left, short* Top, short* Width, short* Height) {
  if (!Left || !Top || !Width || !Height) return E_POINTER;
  RECT r{};
  HWND hwnd = to_hwnd(window);
  if (!hwnd || !GetWindowRect(hwnd, &r)) return E_HANDLE;
  *Left = static_cast<short>(r.left);
  *Top = static_cast<short>(r.top);
  *Width = static_cast<short>(r.right - r.left);
  *Height = static_cast<short>(r.bottom - r.top);
  return S_OK;
}

STDMETHODIMP CShell::SetWindowBounds(LONG window, short Left, short Top, short Width, short Height) {
  HWND hwnd = to_hwnd(window);
  if (!hwnd) return E_HANDLE;
  return MoveWindow(hwnd, Left, Top, Width, Height, TRUE) ? S_OK : E_FAIL;
}

STDMETHODIMP CShell::GetWindowVisible(LONG window, VARIANT_BOOL* visible) {
  if (!visible) return E_POINTER;
  HWND hwnd = to_hwnd(window);
  if (!hwnd) return E_HANDLE;
  *visible = IsWindowVisible(hwnd) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Shows or hides a window by handle; CFrame::put_visible and CreateFrame come through here.
// Showing also raises the window, even if it was visible already.
STDMETHODIMP CShell::SetWindowVisible(LONG window, VARIANT_BOOL visible) {
  HWND hwnd = to_hwnd(window);
  if (!hwnd) return E_HANDLE;
  if (!visible) {
    ShowWindow(hwnd, SW_HIDE);
    return S_OK;
  }
  if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  BringWindowToTop(hwnd);
  // A WM_PAINT already waiting is handled now, so the window is painted on return.
  MSG msg;
  // PM_NOREMOVE, since WM_PAINT stays pending until the window validates its area. This dispatch
  // goes past the message filters.
  if (PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) DispatchMessageA(&msg);
  return S_OK;
}

// ---- Focus, capture, hook map ------------------------------------------------------------

STDMETHODIMP CShell::set_focus_window(CWindow* window) {
  // This is the shell's own record of the focus: the Win32 focus is not moved.
  replace<CWindow>(focus_, window);
  return S_OK;
}

STDMETHODIMP CShell::set_capture_window(CWindow* window) {
  replace<CWindow>(capture_, window);
  // Inside the development environments the Win32 capture is theirs.
  static const char* const kHosts[] = {"devenv.exe", "msvbvm60.DLL", "msvbvm50.DLL", "msvbvm40.DLL", "vb6.exe"};
  for (const char* host : kHosts) {
    if (GetModuleHandleA(host)) return S_OK;
  }
  CFrame* frame = window ? window->owning_frame() : nullptr;
  if (frame && frame->hwnd()) SetCapture(frame->hwnd());
  else if (!window) ReleaseCapture();
  return S_OK;
}

STDMETHODIMP CShell::get_FocusWindow(IWindow** value) {
  if (!value) return E_POINTER;
  *value = focus_ ? focus_->automation() : nullptr;
  if (*value) (*value)->AddRef();
  return S_OK;
}

STDMETHODIMP CShell::putref_FocusWindow(IWindow* value) {
  CWindow* w = nullptr;
  if (value && !(w = internal_of<CWindow>(value))) return E_NOINTERFACE;
  return set_focus_window(w);
}

STDMETHODIMP CShell::get_CaptureWindow(IWindow** value) {
  if (!value) return E_POINTER;
  *value = capture_ ? capture_->automation() : nullptr;
  if (*value) (*value)->AddRef();
  return S_OK;
}

STDMETHODIMP CShell::putref_CaptureWindow(IWindow* value) {
  CWindow* w = nullptr;
  if (value && !(w = internal_of<CWindow>(value))) return E_NOINTERFACE;
  return set_capture_window(w);
}

STDMETHODIMP CShell::MaptoHookWindow(IWindow* window, IUnknown** hookWindow) {
  if (!hookWindow) return E_POINTER;
  *hookWindow = nullptr;
  CWindow* w = internal_of<CWindow>(window);
  for (auto& pair : hook_map_) {
    if (pair.second == w) {
      *hookWindow = pair.first;
      pair.first->AddRef();
      return S_OK;
    }
  }
  return S_FALSE;
}

STDMETHODIMP CShell::MaptoCWindow(IUnknown* hookWindow, IWindow** window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  for (auto& pair : hook_map_) {
    // Pointers are compared as given, so the caller must pass the same interface pointer it
    // registered with MapAddWindowPair.
    if (pair.first == hookWindow) {
      *window = pair.second->automation();
      (*window)->AddRef();
      return S_OK;
    }
  }
  return S_FALSE;
}

// A hook window that listens to window events becomes the real window's hook handler:
// it hears the window's events whenever no sink is connected.
STDMETHODIMP CShell::MapAddWindowPair(IUnknown* hookWindow, IWindow* realWindow) {
  CWindow* w = internal_of<CWindow>(realWindow);
  if (!hookWindow || !w) return E_INVALIDARG;
  hookWindow->AddRef();
  w->AddRef();
  hook_map_.emplace_back(hookWindow, w);
  IWindowEvents* handler = nullptr;
  // A hook window without IWindowEvents is still mapped; it just gets no events this way. The
  // reference from QueryInterface is given back, and the map's own keeps the hook window alive.
  if (SUCCEEDED(hookWindow->QueryInterface(IID_IWindowEvents, reinterpret_cast<void**>(&handler)))) {
    w->set_hook(handler);
    handler->Release();
  }
  return S_OK;
}

STDMETHODIMP CShell::MapRemoveWindowPair(IUnknown* hookWindow) {
  for (auto it = hook_map_.begin(); it != hook_map_.end(); ++it) {
    if (it->first != hookWindow) continue;
    // Copied and erased before the calls below: they may run foreign code that changes the map,
    // which would make the iterator invalid.
    auto pair = *it;
    hook_map_.erase(it);
    pair.second->set_hook(nullptr);
    pair.first->Release();
    pair.second->Release();
    return S_OK;
  }
  return S_FALSE;
}

// ---- Caret ------------------------------------------------------------------------------

STDMETHODIMP CShell::get_CaretWindow(IWindow** value) {
  if (!value) return E_POINTER;
  *value = caret_window_ ? caret_window_->automation() : nullptr;
  if (*value) (*value)->AddRef();
  return S_OK;
}
STDMETHODIMP CShell::set_caret_window(CWindow* window) {
  replace<CWindow>(caret_window_, window);
  return S_OK;
}
STDMETHODIMP CShell::get_CaretHeight(short* value) { return value ? (*value = caret_height_, S_OK) : E_POINTER; }
// Zero or less keeps DrawCaret from drawing, even when an image is set. Like the other caret
// setters this just stores the value; a change shows when DrawCaret is next called.
STDMETHODIMP CShell::put_CaretHeight(short value) {
  caret_height_ = value;
  return S_OK;
}
STDMETHODIMP CShell::get_CaretImage(IImage** value) {
  if (!value) return E_POINTER;
  *value = caret_image_;
  if (caret_image_) caret_image_->AddRef();
  return S_OK;
}
STDMETHODIMP CShell::putref_CaretImage(IImage* value) {
  replace<IImage>(caret_image_, value);
  return S_OK;
}
STDMETHODIMP CShell::GetCaretPosition(short* x, short* y) {
  if (!x || !y) return E_POINTER;
  *x = caret_x_;
  *y = caret_y_;
  return S_OK;
}
STDMETHODIMP CShell::SetCaretPosition(short x, short y) {
  caret_x_ = x;
  caret_y_ = y;
  return S_OK;
}
STDMETHODIMP CShell::get_CaretColor(LONG* value) { return value ? (*value = caret_color_, S_OK) : E_POINTER; }
STDMETHODIMP CShell::put_CaretColor(LONG value) {
  caret_color_ = value;
  return S_OK;
}
// The caret shows at its position in the caret window's coordinates: the caret image
// when one is set, else a bar one pixel wide and CaretHeight tall in the caret colour.
STDMETHODIMP CShell::DrawCaret(ICanvas* canvas) {
  if (!canvas) return E_POINTER;
  if (!caret_window_ || caret_height_ <= 0) return S_FALSE;  // no caret is showing
  if (caret_image_) {
    short width = 0, height = 0;
    caret_image_->get_Width(&width);
    caret_image_->get_Height(&height);
    return canvas->DrawImage(caret_x_, caret_y_, width, height, caret_image_, 0, 0, KZ_ROP_COPY);
  }
  LONG rgb = 0;
  HRESULT hr = TranslateColor(caret_color_, &rgb);
  if (FAILED(hr)) return hr;
  LONG pen = 0, brush = 0;
  BrushStyleConstants style = KZ_BRUSH_FILLED;
  canvas->get_PenColor(&pen);
  canvas->get_BrushColor(&brush);
  canvas->get_BrushStyle(&style);
  canvas->put_PenColor(rgb);
  canvas->put_BrushColor(rgb);
  canvas->put_BrushStyle(KZ_BRUSH_FILLED);
  hr = canvas->DrawRectangle(caret_x_, caret_y_, 1, caret_height_);
  canvas->put_PenColor(pen);  // the painting code's own colours stay as they were
  canvas->put_BrushColor(brush);
  canvas->put_BrushStyle(style);
  return hr;
}

// ---- Screen -----------------------------------------------------------------------------

STDMETHODIMP CShell::get_ScreenWidth(short* value) {
  return value ? (*value = static_cast<short>(GetSystemMetrics(SM_CXSCREEN)), S_OK) : E_POINTER;
}
STDMETHODIMP CShell::get_ScreenHeight(short* value) {
  return value ? (*value = static_cast<short>(GetSystemMetrics(SM_CYSCREEN)), S_OK) : E_POINTER;
}
STDMETHODIMP CShell::get_ScreenDepth(short* value) {
  if (!value) return E_POINTER;
  HDC dc = GetDC(nullptr);
  *value = static_cast<short>(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
  ReleaseDC(nullptr, dc);
  return S_OK;
}

namespace {
// The channel masks of the screen: 16-bit screens as 5-6-5, deeper ones as 8-8-8.
LONG screen_mask(int channel) {
  HDC dc = GetDC(nullptr);
  int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  ReleaseDC(nullptr, dc);
  static const LONG k16[] = {0xF800, 0x07E0, 0x001F};
  static const LONG k24[] = {0xFF0000, 0x00FF00, 0x0000FF};
  // Palette screens have no channel masks. channel is 0 for red, 1 for green and 2 for blue, so on
  // a 16-bit screen 1 gives 0x07E0.
  if (depth <= 8) return 0;
  return depth == 16 ? k16[channel] : k24[channel];
}
}  // namespace

STDMETHODIMP CShell::get_ScreenRedMask(LONG* value) { return value ? (*value = screen_mask(0), S_OK) : E_POINTER; }
STDMETHODIMP CShell::get_ScreenGreenMask(LONG* value) { return value ? (*value = screen_mask(1), S_OK) : E_POINTER; }
STDMETHODIMP CShell::get_ScreenBlueMask(LONG* value) { return value ? (*value = screen_mask(2), S_OK) : E_POINTER; }

// Display modes through EnumDisplaySettings: the cookie is the next mode's index plus one.
STDMETHODIMP CShell::EnumFirstDisplayMode(LONG* cookie, short* Width, short* Height, short* Depth) {
  if (!cookie) return E_POINTER;
  *cookie = 1;
  return EnumNextDisplayMode(cookie, Width, Height, Depth);
}

STDMETHODIMP CShell::EnumNextDisplayMode(LONG* cookie, short* Width, short* Height, short* Depth) {
  if (!cookie || !Width || !Height || !Depth) return E_POINTER;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // Cookie 3 asks for mode 2 and becomes 4. Past the last mode it becomes 0, and 0 or less is
  // refused before the subtraction, so calling again keeps giving S_FALSE.
  if (*cookie <= 0 || !EnumDisplaySettingsA(nullptr, static_cast<DWORD>(*cookie - 1), &mode)) {
    *cookie = 0;
    return S_FALSE;
  }
  *Width = static_cast<short>(mode.dmPelsWidth);
  *Height = static_cast<short>(mode.dmPelsHeight);
  *Depth = static_cast<short>(mode.dmBitsPerPel);
  ++*cookie;
  return S_OK;
}

// Changing the desktop's display mode is left out on purpose: an application must not
// repaint the whole desktop of the machine it runs on.
// A full-screen change: the system puts the user's own mode back when the application ends.
STDMETHODIMP CShell::SetDisplayMode(short Width, short Height, short Depth) {
  if (Width < 1 || Height < 1 || Depth < 1) return E_INVALIDARG;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(Width);
  mode.dmPelsHeight = static_cast<DWORD>(Height);
  mode.dmBitsPerPel = static_cast<DWORD>(Depth);
  // Only the members named here are taken from mode; the refresh rate and the rest are left to the
  // system.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  LONG result = ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
  if (result == DISP_CHANGE_BADMODE) return E_INVALIDARG;  // the display has no such mode
  return result == DISP_CHANGE_SUCCESSFUL ? S_OK : E_FAIL;
}

// ---- Services of other Parts --------------------------------------------------------------
// Those that forward to the image loaders, the font manager, the
// timer manager and the screen palette fail with E_NOTIMPL until
// those classes exist, rather than pretend to succeed.

namespace {
template <class T>
HRESULT not_yet(T** result) {
  if (result) *result = nullptr;
  return E_NOTIMPL;
}
}  // namespace

namespace {
// Runs one creation of the module's image factory.
template <class Create>
HRESULT factory_image(Module* module, IImage** image, Create create) {
  if (!image) return E_POINTER;
  *image = nullptr;
  IImageFactoryInternal* factory = nullptr;
  HRESULT hr = module->ImageFactory(__uuidof(IImageFactoryInternal), reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = create(factory, image);
  factory->Release();
  return hr;
}

// BMP, RGX and PNG files have loaders of their own, which are not built yet; every
// other picture file goes through the system's picture loader.
bool needs_own_loader(const std::wstring& path) {
  size_t dot = path.find_last_of(L'.');
  // A dot followed by a slash belongs to a folder name: art.png\tree has no extension and goes to
  // the system's loader.
  if (dot == std::wstring::npos || path.find_first_of(L"\\/", dot) != std::wstring::npos) return false;
  std::wstring extension = path.substr(dot);
  return _wcsicmp(extension.c_str(), L".bmp") == 0 || _wcsicmp(extension.c_str(), L".rgx") == 0 ||
         _wcsicmp(extension.c_str(), L".png") == 0;
}
}  // namespace

STDMETHODIMP CShell::LoadImage(BSTR name, IImage** image) {
  if (!image) return E_POINTER;
  *image = nullptr;
  if (!name || !*name) return E_INVALIDARG;
  WCHAR full[MAX_PATH];
  // A relative name is resolved against the current directory. 0 means failure, and a length of
  // MAX_PATH or more means the buffer was too small and holds no usable path.
  DWORD length = GetFullPathNameW(name, MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return E_INVALIDARG;
  if (needs_own_loader(full)) return E_NOTIMPL;
  return factory_image(module(), image, [&](IImageFactoryInternal* f, IImage** made) { return f->LoadPicture(full, made); });
}
// The loaded image made ready for fast drawing on canvas.
STDMETHODIMP CShell::LoadOptimizedImage(BSTR name, ICanvas* canvas, IImage** image) {
  if (!image) return E_POINTER;
  *image = nullptr;
  if (!canvas) return E_POINTER;
  // The image stays in loaded until Optimize has succeeded, so a failure releases it and the
  // caller gets null.
  IImage* loaded = nullptr;
  HRESULT hr = LoadImage(name, &loaded);
  if (SUCCEEDED(hr)) hr = loaded->Optimize(canvas);
  if (FAILED(hr)) {
    if (loaded) loaded->Release();
    return hr;
  }
  *image = loaded;
  return S_OK;
}

STDMETHODIMP CShell::CreateCompatibleImage(short Width, short Height, ICanvas* canvas, IImage** image) {
  return factory_image(module(), image, [&](IImageFactoryInternal* f, IImage** made) {
    return f->CreateCompatibleImage(Width, Height, canvas, made);
  });
}
STDMETHODIMP CShell::CreateImage(short Width, short Height, short bitDepth, VARIANT_BOOL indexed, LONG redMask,
                                 LONG greenMask, LONG blueMask, IImage** image) {
  return factory_image(module(), image, [&](IImageFactoryInternal* f, IImage** made) {
    return f->CreateImage(Width, Height, bitDepth, indexed ? 0xFF : 0, redMask, greenMask, blueMask, made);
  });
}
STDMETHODIMP CShell::CreateImageFromDevice(LONG deviceBitmap, IImage** image) {
  return factory_image(module(), image, [&](IImageFactoryInternal* f, IImage** made) {
    return f->CreateImageFromDevice(reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(deviceBitmap)), made);
  });
}
STDMETHODIMP CShell::get_FontManager(IDispatch** value) {
  HRESULT font_manager(Module* module, REFIID iid, void** result);  // fonts/manager/font_services.h
  return font_manager(module(), IID_IDispatch, reinterpret_cast<void**>(value));
}
STDMETHODIMP CShell::CreateTimer(IDispatch** timer) { return not_yet(timer); }
STDMETHODIMP CShell::get_ScreenPalette(IPalette** value) { return create_screen_palette(module(), value); }
// GetTempCanvas and UpdateTempCanvas are a pair: the first gives a canvas to go with paintCanvas,
// the second copies an area of it back. Both rely on temp_buffer_, and the window argument plays
// no part.
STDMETHODIMP CShell::GetTempCanvas(ICanvas* paintCanvas, ICanvas** tmpCanvas) {
  return temp_buffer_.canvas_for(module(), paintCanvas, tmpCanvas);
}
STDMETHODIMP CShell::UpdateTempCanvas(IWindow*, ICanvas* paintCanvas, ICanvas* tmpCanvas, short Left, short Top,
                                      short Width, short Height) {
  return temp_buffer_.copy_back(paintCanvas, tmpCanvas, Left, Top, Width, Height);
}

STDMETHODIMP CShell::get_LogicalPalette(IPalette** value) {
  if (!value) return E_POINTER;
  *value = logical_palette_;
  if (logical_palette_) logical_palette_->AddRef();
  return S_OK;
}

STDMETHODIMP CShell::putref_LogicalPalette(IPalette* value) {
  replace<IPalette>(logical_palette_, value);
  return S_OK;
}

STDMETHODIMP CShell::TranslateColor(LONG inColor, LONG* outColor) {
  if (!outColor) return E_POINTER;
  uint32_t rgb = 0;
  if (!translate_color(static_cast<uint32_t>(inColor), module()->TargetStyle(), &rgb)) {
    *outColor = 0;
    return E_INVALIDARG;  // a colour group that does not exist
  }
  *outColor = static_cast<LONG>(rgb);
  return S_OK;
}

// The count is narrowed to a signed 32-bit value: just past 2147483647 ms, nearly 25 days, it
// turns negative, so compare times by their difference.
STDMETHODIMP CShell::GetTimeMS(LONG* ms) {
  if (!ms) return E_POINTER;
  *ms = static_cast<LONG>(module()->host()->Milliseconds());
  return S_OK;
}

}  // namespace kz
