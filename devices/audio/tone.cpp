#include "devices/audio/tone.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "devices/audio/tone_synthesis.h"
#include "module/automation.h"

namespace kz {

namespace {

constexpr UINT kToneDone = OwnerWindow::kFirstMessage;

// Repeats of the looped block per written block: about one second of sound, so a long
// tone needs few headers and no more memory than a second.
constexpr size_t kSamplesPerWrite = audio::kToneRate;

const WAVEFORMATEX kToneFormat = {WAVE_FORMAT_PCM, 1, audio::kToneRate, audio::kToneRate, 1, 8, 0};

}  // namespace

// The samples of one Start and the headers that play them. The looped block is written
// as repeated copies rather than with the driver's loop flags, which some drivers play
// a wrong number of times, dropping the block after the loop.
struct CTone::Playback {
  std::vector<uint8_t> repeated;  // the looped block, repeated
  std::vector<uint8_t> tail;      // the single block, or the fade-out
  std::vector<WAVEHDR> headers;
  std::atomic<size_t> unplayed{0};
  CTone* tone = nullptr;
  unsigned long session = 0;
};

CTone::CTone(Module* module, long frequency, long duration)
    : ObjectBase(module),
      frequency_(frequency),
      duration_(duration),
      point_(static_cast<IConnectionPointContainer*>(this), IID_IToneEvents, DIID__IToneEvents_dispatch),
      window_(&CTone::on_message, this),
      worker_(&CTone::block_played, this) {
  publish({&point_});
}

CTone::~CTone() { end_session(); }

STDMETHODIMP CTone::get_Frequency(long* result) { return value_out(result, frequency_); }

STDMETHODIMP CTone::put_Frequency(long value) {
  frequency_ = value;
  return S_OK;
}

STDMETHODIMP CTone::get_Duration(long* result) { return value_out(result, duration_); }

STDMETHODIMP CTone::put_Duration(long value) {
  duration_ = value;
  return S_OK;
}

STDMETHODIMP CTone::get_Volume(unsigned char* result) { return value_out(result, volume_); }

STDMETHODIMP CTone::put_Volume(unsigned char value) {
  if (value > 100) return E_INVALIDARG;
  volume_ = value;
  return S_OK;
}

// The headers of one Start, or null when its samples cannot be held.
std::unique_ptr<CTone::Playback> CTone::make_playback() const {
  std::unique_ptr<Playback> playback(new (std::nothrow) Playback);
  if (!playback) return nullptr;
  try {
    audio::TonePlan plan = audio::plan_tone(frequency_, duration_, volume_);
    size_t block = plan.block.size();
    size_t full_writes = 0, rest = 0, per_write = 0;
    if (plan.looped && block > 0 && plan.loops > 0) {
      per_write = std::min<size_t>(plan.loops, std::max<size_t>(1, kSamplesPerWrite / block));
      playback->repeated.reserve(per_write * block);
      for (size_t k = 0; k < per_write; ++k) {
        playback->repeated.insert(playback->repeated.end(), plan.block.begin(), plan.block.end());
      }
      full_writes = plan.loops / per_write;
      rest = plan.loops % per_write;
    }
    playback->tail = plan.looped ? std::move(plan.fade) : std::move(plan.block);
    playback->headers.resize(full_writes + (rest ? 1 : 0) + 1, WAVEHDR{});
    for (size_t k = 0; k + 1 < playback->headers.size(); ++k) {
      size_t repeats = k < full_writes ? per_write : rest;
      playback->headers[k].lpData = reinterpret_cast<LPSTR>(playback->repeated.data());
      playback->headers[k].dwBufferLength = static_cast<DWORD>(repeats * block);
    }
    WAVEHDR& last = playback->headers.back();
    last.lpData = reinterpret_cast<LPSTR>(playback->tail.data());
    last.dwBufferLength = static_cast<DWORD>(playback->tail.size());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return playback;
}

STDMETHODIMP CTone::Start(VARIANT_BOOL blocking) {
  if (!window_.valid()) return E_FAIL;
  // A handler run while this call waits may release the last reference to the tone.
  Ref<ITone> keep = Ref<ITone>::share(this);
  std::unique_ptr<Playback> playback = make_playback();
  if (!playback) return S_OK;  // a tone without memory for its samples stays silent
  if (FAILED(worker_.open(kToneFormat))) return E_FAIL;
  playback->tone = this;
  playback->session = session_;
  playback->unplayed = playback->headers.size();
  ++sounding_;
  ++started_;
  Playback* owned = playback.release();
  for (WAVEHDR& header : owned->headers) header.dwUser = reinterpret_cast<DWORD_PTR>(owned);
  // The worker frees the playback with its last block: nothing of it is read after that write.
  WAVEHDR* headers = owned->headers.data();
  size_t count = owned->headers.size();
  for (size_t k = 0; k < count; ++k) {
    if (FAILED(worker_.write(&headers[k]))) block_played(this, &headers[k]);  // counts it as played
  }
  if (blocking) {
    pump_until([&] { return !sounding(); });
    window_.deliver_pending();
  }
  return S_OK;
}

STDMETHODIMP CTone::Stop() {
  end_session();
  return S_OK;
}

// On the worker thread: the last block of a Start frees its samples and reports the end.
void CTone::block_played(void* self, WAVEHDR* header) {
  auto* playback = reinterpret_cast<Playback*>(header->dwUser);
  if (--playback->unplayed != 0) return;
  CTone* tone = playback->tone;
  unsigned long session = playback->session;
  delete playback;
  // Posted before the count falls, so a blocking Start finds the Done waiting.
  tone->window_.post(kToneDone, 0, static_cast<LPARAM>(session));
  --tone->sounding_;
}

// On the tone's own thread.
void CTone::on_message(void* self, UINT message, WPARAM, LPARAM lparam) {
  auto* tone = static_cast<CTone*>(self);
  if (message != kToneDone || static_cast<unsigned long>(lparam) != tone->session_) return;
  Ref<ITone> keep = Ref<ITone>::share(tone);
  // Nothing left to sound: the thread and the device go until the next Start.
  if (--tone->started_ == 0) tone->end_session();
  tone->point_.sinks().fire(KZ_EVENT(IToneEvents, Done), static_cast<ITone*>(tone));
}

// Silences the device and gives back every block; a Done already posted is dropped.
void CTone::end_session() {
  ++session_;
  worker_.close();
  sounding_ = 0;
  started_ = 0;
}

}  // namespace kz
