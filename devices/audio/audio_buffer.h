#pragma once
// A stream of samples played from two blocks in turn. The application fills a free block
// in NeedMoreData; a worker thread takes the played blocks back, and the events arrive on
// the thread that made the buffer.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <memory>

#include "devices/audio/audio_buffer_internal.h"
#include "devices/audio/audio_manager_internal.h"
#include "devices/audio/owner_window.h"
#include "devices/audio/wave_worker.h"
#include "module/connection_point.h"
#include "module/object.h"

namespace kz {

class CAudioBuffer : public IAudioBufferInternal,
                     public ObjectBase,
                     public Dispatch<IAudioBuffer>,
                     public ErrorSupport<IAudioBuffer>,
                     public ConnectionPoints,
                     public ClassInformation<CAudioBuffer, IAudioBufferInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CAudioBuffer> kInterfaces[] = {
      {IID_IUnknown, as<CAudioBuffer, IAudioBufferInternal>},
      {__uuidof(IAudioBufferInternal), as<CAudioBuffer, IAudioBufferInternal>},
      {IID_IDispatch, as<CAudioBuffer, IAudioBuffer>},
      {IID_IAudioBuffer, as<CAudioBuffer, IAudioBuffer>},
      {IID_ISupportErrorInfo, as<CAudioBuffer, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CAudioBuffer, IConnectionPointContainer>},
      {IID_IClassInformation, as<CAudioBuffer, IClassInformation>},
  };
  static constexpr int kBlocks = 2;

  CAudioBuffer(Module* module, IAudioManagerInternal* manager, const WAVEFORMATEX& format, DWORD block_size);
  ~CAudioBuffer() override;

  STDMETHODIMP creation_status() override { return status_; }
  STDMETHODIMP apply_output_volume() override;

  STDMETHODIMP get_Volume(unsigned char* result) override;
  STDMETHODIMP put_Volume(unsigned char value) override;
  STDMETHODIMP Start() override;
  STDMETHODIMP Stop() override;

 private:
  static void block_played(void* self, WAVEHDR* header);
  static void on_message(void* self, UINT message, WPARAM wparam, LPARAM lparam);
  // Asks the application to fill block k and queues what it gave.
  void refill(int k);
  // Ends the sound once no block is queued any more.
  void finish_when_drained();
  void end_session();

  Ref<IAudioManagerInternal> manager_;
  WAVEFORMATEX format_;
  DWORD block_size_;
  HRESULT status_ = S_OK;
  unsigned char volume_ = 100;
  std::unique_ptr<unsigned char[]> data_[kBlocks];
  WAVEHDR headers_[kBlocks] = {};
  bool queued_[kBlocks] = {};
  std::atomic<bool> playing_{false};
  std::atomic<unsigned long> session_{0};  // read by the worker thread
  ConnectionPoint point_;
  OwnerWindow window_;
  WaveWorker worker_;
};

// The system's output volume, 0 to 65535: the speakers' volume of the first mixer, else
// the mapper's wave-out volume, else full.
DWORD system_output_volume();

}  // namespace kz
