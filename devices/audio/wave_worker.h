#pragma once
// One playing session of a wave-out device: a worker thread that receives the device's
// completion messages, and the device opened to report to it. The session ends with
// close(), which leaves neither the thread nor the device behind.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "module/unique.h"

namespace kz {

class WaveWorker {
 public:
  // Called on the worker thread for each block the device has given back, after its
  // header was unprepared.
  using Completion = void (*)(void* context, WAVEHDR* header);
  WaveWorker(Completion completion, void* context) : completion_(completion), context_(context) {}
  ~WaveWorker() { close(); }
  WaveWorker(const WaveWorker&) = delete;
  WaveWorker& operator=(const WaveWorker&) = delete;

  // Starts the thread and opens the mapper's device with format. E_FAIL when either fails.
  HRESULT open(const WAVEFORMATEX& format);
  bool is_open() const { return device_ != nullptr; }
  HWAVEOUT device() const { return device_; }

  // Prepares and queues a block; its completion comes to the worker thread.
  HRESULT write(WAVEHDR* header);
  // Stops the sound, waits for every queued block to come back, closes the device and
  // ends the thread.
  void close();

 private:
  static DWORD WINAPI run(void* self);
  void finished_one();

  Completion completion_;
  void* context_;
  HWAVEOUT device_ = nullptr;
  UniqueHandle thread_;
  DWORD thread_id_ = 0;
  UniqueHandle ready_;           // set when the thread has its message queue
  std::atomic<long> queued_{0};  // blocks written and not yet taken back
};

}  // namespace kz
