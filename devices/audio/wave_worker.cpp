#include "devices/audio/wave_worker.h"

namespace kz {

namespace {

// How long close() waits for the device to give its blocks back and for the thread to end.
constexpr DWORD kDrainMs = 5000;

}  // namespace

DWORD WINAPI WaveWorker::run(void* self) {
  auto* worker = static_cast<WaveWorker*>(self);
  MSG message;
  // The queue exists before open() goes on, so no completion can be lost.
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetEvent(worker->ready_.get());
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message != MM_WOM_DONE) continue;
    auto* header = reinterpret_cast<WAVEHDR*>(message.lParam);
    waveOutUnprepareHeader(reinterpret_cast<HWAVEOUT>(message.wParam), header, sizeof(WAVEHDR));
    worker->completion_(worker->context_, header);
    worker->finished_one();
  }
  return 0;
}

void WaveWorker::finished_one() { --queued_; }

HRESULT WaveWorker::open(const WAVEFORMATEX& format) {
  if (device_) return S_OK;
  ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!ready_) return E_FAIL;
  thread_.reset(CreateThread(nullptr, 0, run, this, 0, &thread_id_));
  if (!thread_ || WaitForSingleObject(ready_.get(), kDrainMs) != WAIT_OBJECT_0 ||
      waveOutOpen(&device_, WAVE_MAPPER, &format, thread_id_, 0, CALLBACK_THREAD) != MMSYSERR_NOERROR) {
    device_ = nullptr;
    close();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT WaveWorker::write(WAVEHDR* header) {
  if (!device_) return E_FAIL;
  if (waveOutPrepareHeader(device_, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return E_FAIL;
  ++queued_;
  if (waveOutWrite(device_, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(device_, header, sizeof(WAVEHDR));
    finished_one();
    return E_FAIL;
  }
  return S_OK;
}

void WaveWorker::close() {
  if (device_) {
    waveOutReset(device_);
    // The worker takes each block back (unpreparing it) before the device may close.
    DWORD start = GetTickCount();
    while (queued_ > 0 && GetTickCount() - start < kDrainMs) Sleep(1);
    waveOutClose(device_);
    device_ = nullptr;
  }
  if (thread_) {
    // The thread has its queue from the start, so the post succeeds at once; retrying
    // covers a system short of memory for a moment.
    for (int attempt = 0; attempt < 100 && !PostThreadMessageW(thread_id_, WM_QUIT, 0, 0); ++attempt) Sleep(10);
    WaitForSingleObject(thread_.get(), kDrainMs);
    thread_.reset();
    thread_id_ = 0;
  }
  ready_.reset();
  queued_ = 0;
}

}  // namespace kz
