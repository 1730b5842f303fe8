#include "devices/sockets/poll_timer.h"

#include "module/com_object.h"
#include "shell/timer/timer_manager_internal.h"

namespace kz {

// The timer's listener: forwards Trigger to the owner until the owner stops it.
class PollTimer::Relay : public ITimerEvents {
 public:
  static constexpr InterfaceEntry<Relay> kInterfaces[] = {
      {IID_IUnknown, as<Relay, ITimerEvents>},
      {IID_ITimerEvents, as<Relay, ITimerEvents>},
  };
  Relay(Poll poll, void* context) : poll_(poll), context_(context) {}
  virtual ~Relay() = default;
  void detach() { poll_ = nullptr; }

  STDMETHODIMP Trigger(ITimer*) override {
    if (poll_) poll_(context_);
    return S_OK;
  }

 private:
  Poll poll_;
  void* context_;
};

PollTimer::PollTimer() = default;

PollTimer::~PollTimer() { stop(); }

HRESULT PollTimer::start(Module* module, long period, Poll poll, void* context) {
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
  Ref<Relay> held = make_self<Relay>(poll, context);
  if (!held) return E_OUTOFMEMORY;
  hr = trigger_.listen(internal.get(), held.get());
  if (FAILED(hr)) return hr;
  timer_ = std::move(internal);
  relay_ = std::move(held);
  return timer_->Start();
}

void PollTimer::stop() {
  if (relay_) relay_->detach();
  if (Ref<ITimerInternal> timer = std::move(timer_)) timer->Stop();
  trigger_.end();
  relay_.reset();
}

}  // namespace kz
