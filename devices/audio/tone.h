#pragma once
// A synthesised tone. Its samples are written to the wave-out device on Start; a worker
// thread takes the played blocks back, and Done arrives on the thread that made the tone.
#include <windows.h>

#include <atomic>
#include <memory>

#include "devices/audio/owner_window.h"
#include "devices/audio/wave_worker.h"
#include "module/connection_point.h"
#include "module/object.h"

namespace kz {

class CTone : public ObjectBase, public Dispatch<ITone>, public ErrorSupport<ITone>, public ConnectionPoints {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CTone> kInterfaces[] = {
      {IID_IUnknown, as<CTone, ITone>},
      {IID_IDispatch, as<CTone, ITone>},
      {IID_ITone, as<CTone, ITone>},
      {IID_ISupportErrorInfo, as<CTone, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CTone, IConnectionPointContainer>},
  };
  CTone(Module* module, long frequency, long duration);
  ~CTone() override;

  STDMETHODIMP get_Frequency(long* result) override;
  STDMETHODIMP put_Frequency(long value) override;
  STDMETHODIMP get_Duration(long* result) override;
  STDMETHODIMP put_Duration(long value) override;
  STDMETHODIMP get_Volume(unsigned char* result) override;
  STDMETHODIMP put_Volume(unsigned char value) override;
  STDMETHODIMP Start(VARIANT_BOOL blocking) override;
  STDMETHODIMP Stop() override;

  struct Playback;

 private:
  static void block_played(void* self, WAVEHDR* header);
  static void on_message(void* self, UINT message, WPARAM wparam, LPARAM lparam);
  bool sounding() const { return sounding_ > 0; }
  std::unique_ptr<Playback> make_playback() const;
  void end_session();

  long frequency_;
  long duration_;
  unsigned char volume_ = 100;
  ConnectionPoint point_;
  OwnerWindow window_;
  WaveWorker worker_;
  // Tones started and not yet finished; written by the worker thread, read here.
  std::atomic<long> sounding_{0};
  // Starts whose Done has not been delivered yet (this thread only).
  long started_ = 0;
  // Changes when a session ends, so that a Done posted before it is not delivered.
  std::atomic<unsigned long> session_{0};
};

}  // namespace kz
