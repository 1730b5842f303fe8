#include "devices/audio/audio_buffer.h"

#include <cstring>
#include <new>
#include "module/automation.h"

namespace kz {

namespace {

constexpr UINT kBlockFree = OwnerWindow::kFirstMessage;

// The volume control of the speakers among the first 20 destinations of mixer 0.
bool speaker_volume(DWORD* volume) {
  HMIXEROBJ mixer = reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(0));
  for (DWORD destination = 0; destination < 20; ++destination) {
    MIXERLINEW line = {};
    line.cbStruct = sizeof(line);
    line.dwDestination = destination;
    if (mixerGetLineInfoW(mixer, &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR)
      break;
    if (line.dwComponentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) continue;
    MIXERCONTROLW control = {};
    control.cbStruct = sizeof(control);
    MIXERLINECONTROLSW controls = {};
    controls.cbStruct = sizeof(controls);
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(control);
    controls.pamxctrl = &control;
    if (mixerGetLineControlsW(mixer, &controls, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
        MMSYSERR_NOERROR)
      return false;
    MIXERCONTROLDETAILS_UNSIGNED value = {};
    MIXERCONTROLDETAILS details = {};
    details.cbStruct = sizeof(details);
    details.dwControlID = control.dwControlID;
    details.cChannels = 1;
    details.cbDetails = sizeof(value);
    details.paDetails = &value;
    if (mixerGetControlDetailsW(mixer, &details, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE) !=
        MMSYSERR_NOERROR)
      return false;
    *volume = value.dwValue > 0xFFFF ? 0xFFFF : value.dwValue;
    return true;
  }
  return false;
}

}  // namespace

DWORD system_output_volume() {
  DWORD volume = 0;
  if (speaker_volume(&volume)) return volume;
  if (waveOutGetVolume(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(WAVE_MAPPER)), &volume) == MMSYSERR_NOERROR) {
    return LOWORD(volume);
  }
  return 0xFFFF;
}

CAudioBuffer::CAudioBuffer(Module* module, IAudioManagerInternal* manager, const WAVEFORMATEX& format, DWORD block_size)
    : ObjectBase(module),
      manager_(Ref<IAudioManagerInternal>::share(manager)),
      format_(format),
      block_size_(block_size),
      point_(static_cast<IConnectionPointContainer*>(this), IID_IAudioBufferEvents, DIID__IAudioBufferEvents_dispatch),
      window_(&CAudioBuffer::on_message, this),
      worker_(&CAudioBuffer::block_played, this) {
  publish({&point_});
  for (int k = 0; k < kBlocks; ++k) {
    data_[k].reset(new (std::nothrow) unsigned char[block_size]);
    if (!data_[k]) status_ = E_OUTOFMEMORY;
    headers_[k].lpData = reinterpret_cast<LPSTR>(data_[k].get());
    headers_[k].dwUser = static_cast<DWORD_PTR>(k);
  }
  if (!window_.valid()) status_ = E_FAIL;
  manager_->add_buffer(this);
}

CAudioBuffer::~CAudioBuffer() {
  end_session();
  manager_->remove_buffer(this);
}

STDMETHODIMP CAudioBuffer::apply_output_volume() {
  if (!worker_.is_open()) return S_FALSE;  // applied when it starts
  DWORD v = (manager_->master_volume() * system_output_volume() / 100) * volume_ / 100;
  return waveOutSetVolume(worker_.device(), v << 16 | v) == MMSYSERR_NOERROR ? S_OK : E_FAIL;
}

STDMETHODIMP CAudioBuffer::get_Volume(unsigned char* result) { return value_out(result, volume_); }

STDMETHODIMP CAudioBuffer::put_Volume(unsigned char value) {
  if (value > 100) return E_INVALIDARG;
  volume_ = value;
  apply_output_volume();
  return S_OK;
}

STDMETHODIMP CAudioBuffer::Start() {
  if (playing_) return E_FAIL;
  if (FAILED(status_) || FAILED(worker_.open(format_))) return E_FAIL;
  // A handler may stop or release the buffer while it is asked for data.
  Ref<IAudioBuffer> keep = Ref<IAudioBuffer>::share(this);
  apply_output_volume();
  playing_ = true;
  unsigned long session = session_;
  for (int k = 0; k < kBlocks; ++k) {
    if (!playing_ || session != session_) return S_OK;  // the handler stopped it
    refill(k);
  }
  if (playing_ && session == session_) finish_when_drained();
  return S_OK;
}

STDMETHODIMP CAudioBuffer::Stop() {
  if (!playing_) return S_FALSE;
  end_session();
  return S_OK;
}

void CAudioBuffer::refill(int k) {
  unsigned long session = session_;
  // What the handler leaves unwritten sounds as silence, not as the block's last content.
  memset(data_[k].get(), format_.wBitsPerSample == 8 ? 0x80 : 0, block_size_);
  long size = static_cast<long>(block_size_);
  point_.sinks().fire(KZ_EVENT(IAudioBufferEvents, NeedMoreData), static_cast<IAudioBuffer*>(this),
                      static_cast<long>(reinterpret_cast<INT_PTR>(data_[k].get())), &size);
  // Stopped (and perhaps started again) by the handler: this block is no longer asked for.
  if (!playing_ || session != session_) return;
  if (size <= 0) return;
  // No more than the block holds, in whole sample frames.
  DWORD bytes = static_cast<DWORD>(size) > block_size_ ? block_size_ : static_cast<DWORD>(size);
  bytes -= bytes % format_.nBlockAlign;
  if (bytes == 0) return;
  headers_[k].dwBufferLength = bytes;
  headers_[k].dwFlags = 0;
  queued_[k] = SUCCEEDED(worker_.write(&headers_[k]));
}

void CAudioBuffer::finish_when_drained() {
  for (bool queued : queued_) {
    if (queued) return;
  }
  Ref<IAudioBuffer> keep = Ref<IAudioBuffer>::share(this);
  end_session();
  point_.sinks().fire(KZ_EVENT(IAudioBufferEvents, Done), static_cast<IAudioBuffer*>(this));
}

// On the worker thread: the block goes back to the buffer's own thread to be filled again.
void CAudioBuffer::block_played(void* self, WAVEHDR* header) {
  auto* buffer = static_cast<CAudioBuffer*>(self);
  buffer->window_.post(kBlockFree, header->dwUser, static_cast<LPARAM>(buffer->session_));
}

void CAudioBuffer::on_message(void* self, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* buffer = static_cast<CAudioBuffer*>(self);
  if (message != kBlockFree || static_cast<unsigned long>(lparam) != buffer->session_ || !buffer->playing_) return;
  if (wparam >= kBlocks) return;
  Ref<IAudioBuffer> keep = Ref<IAudioBuffer>::share(buffer);
  int k = static_cast<int>(wparam);
  buffer->queued_[k] = false;
  buffer->refill(k);
  if (buffer->playing_ && buffer->session_ == static_cast<unsigned long>(lparam)) buffer->finish_when_drained();
}

// Silences the device and takes both blocks back; blocks posted before are not asked for.
// The session changes after the device is closed: blocks posted while it gave them back
// carry the old one too.
void CAudioBuffer::end_session() {
  playing_ = false;
  worker_.close();
  ++session_;
  for (bool& queued : queued_) queued = false;
}

}  // namespace kz
