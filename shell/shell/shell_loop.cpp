// CShell: the event loop, deferred calls, event sources, message filters and the invalid list.
#include <algorithm>

#include "shell/shell/shell.h"

namespace kz {

namespace {
constexpr HRESULT kFilterNotFound = 0x80040200;
}  // namespace

// ---- Event loop -------------------------------------------------------------------------

void CShell::run_deferred(DeferredCall*& list) {
  while (DeferredCall* call = list) {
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
  if (!loop_) return S_FALSE;
  auto* call = new (std::nothrow) DeferredCall{function, argument, nullptr};
  if (!call) return E_OUTOFMEMORY;
  append_deferred(loop_->deferred, call);
  return S_OK;
}

STDMETHODIMP CShell::RegisterEventSource(IUnknown* source) {
  if (!source) return E_POINTER;
  sources_.push_back(Ref<IUnknown>::share(source));
  return S_OK;
}

STDMETHODIMP CShell::UnregisterEventSource(IUnknown* source) {
  auto it = std::find_if(sources_.begin(), sources_.end(), [&](const Ref<IUnknown>& s) { return s == source; });
  if (it == sources_.end()) return S_FALSE;
  sources_.erase(it);
  return S_OK;
}

bool CShell::offer_to_filters(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  for (UINT i = 0; i < filter_count_; ++i) {
    if (filters_[i]->FilterMessage(hwnd, message, wParam, lParam) == S_OK) return true;
  }
  return false;
}

HRESULT CShell::ProcessEvents(LONG timeoutMs, bool runLoop) {
  // A handler may release the application's last reference.
  Ref<IShellInternal> keep = Ref<IShellInternal>::share(this);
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
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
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
      // MWMO_INPUTAVAILABLE: input already in the queue ends the wait even when an earlier
      // peek saw it; without it only input newer than the last look at the queue does.
      if (timeoutMs > 0 && MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(timeoutMs), QS_ALLINPUT,
                                                       MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) {
        result = S_FALSE;
        break;
      }
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        result = S_FALSE;
        break;
      }
      if (msg.message == WM_QUIT && loop_) loop_->terminated = 0xFF;
    }
    if (!offer_to_filters(msg.hwnd, msg.message, msg.wParam, msg.lParam)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (runLoop && loop_) run_deferred(loop_->deferred);
    if (!(runLoop && timeoutMs == -1)) break;
  }
  return result;
}

STDMETHODIMP CShell::Iterate(LONG timeout) { return ProcessEvents(timeout, false); }

STDMETHODIMP CShell::Flush() {
  while (ProcessEvents(0, false) == S_OK) {}
  return S_OK;
}

STDMETHODIMP CShell::Loop() {
  LoopState state{loop_, nullptr, 0};
  loop_ = &state;
  HRESULT hr = ProcessEvents(-1, true);
  run_deferred(state.deferred);
  invalid_.clear();
  loop_ = state.previous;
  return hr;
}

STDMETHODIMP CShell::Terminate() {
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
  PostMessageW(current_->hwnd(), WM_CHAR, static_cast<WPARAM>(keyCode), 0);
  return S_OK;
}

// ---- Message filters --------------------------------------------------------------------

STDMETHODIMP CShell::AddMessageFilter(IMessageFilter* filter) {
  if (!filter) return E_POINTER;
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
    std::copy(filters_ + i + 1, filters_ + filter_count_, filters_ + i);
    --filter_count_;
    filter->Release();
    return S_OK;
  }
  return kFilterNotFound;
}

// ---- Invalid list -----------------------------------------------------------------------

STDMETHODIMP CShell::AddInvalidateWindow(IWindowInternal* window, short left, short top, short width, short height) {
  IFrameInternal* frame = window ? window->owning_frame() : current_;
  if (!frame) return S_OK;
  invalid_.add(frame->automation(), window ? window->automation() : nullptr, left, top, width, height);
  return S_OK;
}

STDMETHODIMP CShell::AddInvalidate(IWindow* window, short Left, short Top, short Width, short Height) {
  Ref<IWindowInternal> internal = query<IWindowInternal>(window);
  if (window && !internal) return E_NOINTERFACE;
  return AddInvalidateWindow(internal.get(), Left, Top, Width, Height);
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
  invalid_.flush_window(window);
  return S_OK;
}

void CShell::paint_area(IUnknown* frame, IUnknown* window, short left, short top, short width, short height) {
  static_cast<IFrame*>(frame)->Paint(left, top, width, height, static_cast<IWindow*>(window));
}
}  // namespace kz
