/*
 * Connects a timer of the module's timer manager to a plain function pointer through a counted
 * listener. The timer refers to the listener and the listener to the owner's context, so stopping
 * cuts that second link first and a late tick finds nothing to call.
 */
#include "devices/sockets/poll_timer.h"

#include <new>

#include "shell/timer/timer_manager_internal.h"

namespace kz {

// The timer's listener: forwards Trigger to the owner until the owner stops it.
class PollTimer::Relay final : public ITimerEvents {
 public:
  Relay(Poll poll, void* context) : poll_(poll), context_(context) {}
  void detach() { poll_ = nullptr; }

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    if (!result) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITimerEvents)) {
      *result = static_cast<ITimerEvents*>(this);
      AddRef();
      return S_OK;
    }
    *result = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  // Deletes the relay at zero, so it must live on the heap. The count starts at 0 and the first
  // Ref brings it to 1.
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = --refs_;
    if (refs == 0) delete this;
    return refs;
  }
  STDMETHODIMP Trigger(ITimer*) override {
    if (poll_) poll_(context_);
    return S_OK;
  }

 private:
  ULONG refs_ = 0;
  Poll poll_;
  void* context_;
};

PollTimer::PollTimer() = default;

PollTimer::~PollTimer() { stop(); }

HRESULT PollTimer::start(Module* module, long period, Poll poll, void* context) {
  // Restarting replaces the earlier timer, so at most one is active.
  stop();
  Ref<ITimerManagerInternal> manager;
  HRESULT hr = module->create_object(CLSID_CTimerManager, __uuidof(ITimerManagerInternal), manager.put_void());
  if (FAILED(hr)) return hr;
  Ref<ITimer> timer;
  hr = manager->CreateTimer(period, 0, timer.put());
  if (FAILED(hr)) return hr;
  Ref<ITimerInternal> internal;
  hr = timer->QueryInterface(__uuidof(ITimerInternal), internal.put_void());
  if (FAILED(hr)) return hr;
  Relay* relay = new (std::nothrow) Relay(poll, context);
  if (!relay) return E_OUTOFMEMORY;
  // Owns the relay from here on: if AdviseListener fails, leaving the function frees it.
  Ref<Relay> held = Ref<Relay>::share(relay);
  hr = internal->AdviseListener(relay, &cookie_);
  if (FAILED(hr)) return hr;
  // The members are set only once the listener is connected, so stop() has nothing to undo after
  // an earlier failure. If Start() fails they stay set and the next stop() disconnects them.
  timer_ = std::move(internal);
  relay_ = std::move(held);
  return timer_->Start();
}

void PollTimer::stop() {
  if (relay_) relay_->detach();
  // Moving the timer out of the member first means a nested stop() finds none and does not
  // disconnect twice.
  if (Ref<ITimerInternal> timer = std::move(timer_)) {
    timer->Stop();
    timer->UnadviseListener(cookie_);
  }
  relay_.reset();
  cookie_ = 0;
}

}  // namespace kz
