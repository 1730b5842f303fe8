#include "devices/audio/audio_manager.h"

#include <mmsystem.h>

#include <algorithm>
#include <string>

#include "devices/audio/audio_buffer.h"
#include "devices/audio/tone.h"
#include "devices/audio/wave_file_check.h"
#include "module/automation.h"
#include "storage/files/file_handle.h"
#include "storage/files/process_error_report.h"

namespace kz {

namespace {

HRESULT beep(UINT type) { return MessageBeep(type) ? S_OK : E_FAIL; }

// A name with a drive letter counts as absolute, even one without a slash such as C:beep.wav. An
// empty name counts as relative, so the caller tests for it separately.
bool is_relative(const std::wstring& name) {
  if (name.size() >= 2 && name[1] == L':') return false;
  return name.empty() || (name[0] != L'\\' && name[0] != L'/');
}

// The folder of the module file, with its last backslash.
std::wstring module_folder() {
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module_instance(), path, MAX_PATH);
  // GetModuleFileNameW returns the buffer's size when the path was cut short, so that case gives
  // no folder, just as a failure does.
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  std::wstring folder(path, length);
  size_t slash = folder.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

enum class WaveFile { Missing, NotPlayable, Playable };

// Whether the file exists and starts as a wave file that can be played, so that a
// missing or damaged file fails here instead of silently on the player's own thread.
WaveFile check_wave_file(const std::wstring& path) {
  FileHandle file = FileHandle::open(path, FileAccess::ReadOnly, FileDisposition::MustExist);
  if (!file.is_open()) return WaveFile::Missing;
  LONGLONG size = 0;
  std::string head(audio::kWaveHeaderBytes, '\0');
  DWORD read = 0;
  bool ok = file.size(&size) && file.read_some(&head[0], static_cast<DWORD>(head.size()), &read);
  return ok && audio::is_playable_wave(reinterpret_cast<const uint8_t*>(head.data()), read, static_cast<uint64_t>(size))
             ? WaveFile::Playable
             : WaveFile::NotPlayable;
}

}  // namespace

CAudioManager::~CAudioManager() {
  // A null name stops the sound that PlaySoundW is playing for the process; the flag keeps a
  // manager that never played a file from cutting off someone else's.
  if (played_file_) PlaySoundW(nullptr, nullptr, SND_PURGE);
}

void CAudioManager::add_buffer(IAudioBufferInternal* buffer) { buffers_.push_back(buffer); }

// Called from the buffer's destructor. The list holds plain pointers, so an entry left behind
// would dangle at the next put_Volume.
void CAudioManager::remove_buffer(IAudioBufferInternal* buffer) {
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

STDMETHODIMP CAudioManager::get_Volume(unsigned char* result) { return value_out(result, volume_); }

// Buffers not yet started answer S_FALSE and take the new volume in Start. With master 50, buffer
// 50 and system 65535, an open device gets 50 * 65535 / 100 = 32767, then 32767 * 50 / 100 = 16383
// on both channels.
STDMETHODIMP CAudioManager::put_Volume(unsigned char value) {
  if (value > 100) return E_INVALIDARG;
  volume_ = value;
  for (IAudioBufferInternal* buffer : buffers_) buffer->apply_output_volume();
  return S_OK;
}

STDMETHODIMP CAudioManager::SystemBeep() { return beep(0); }

STDMETHODIMP CAudioManager::SystemClick() { return beep(0); }

STDMETHODIMP CAudioManager::SystemError() { return beep(MB_ICONEXCLAMATION); }

STDMETHODIMP CAudioManager::SystemAlarm() { return beep(MB_ICONASTERISK); }

// The out-parameter is only written: what a caller left in it is not ours to release.
STDMETHODIMP CAudioManager::CreateTone(long Frequency, long Duration, ITone** result) {
  return create_object<CTone>(module(), nullptr, IID_ITone, reinterpret_cast<void**>(result), Frequency, Duration);
}

STDMETHODIMP CAudioManager::PlaySoundFromFile(BSTR filename, VARIANT_BOOL blocking) {
  std::wstring name = filename ? std::wstring(filename, SysStringLen(filename)) : std::wstring();
  // SND_NODEFAULT keeps the player from sounding the system default in place of a file it cannot
  // play.
  DWORD flags = SND_FILENAME | SND_NODEFAULT | (blocking ? SND_SYNC : SND_ASYNC);
  // A relative name is tried as given first, then in the module's folder; an absolute one leaves
  // the second candidate empty, and the loop skips it.
  std::wstring candidates[2] = {name, is_relative(name) && !name.empty() ? module_folder() + name : std::wstring()};
  // The report gives the most telling reason: a file that was found but is damaged
  // outweighs a candidate that does not exist.
  const wchar_t* reason = name.empty() ? L"no file name was given" : L"the file was not found";
  for (const std::wstring& path : candidates) {
    if (path.empty()) continue;
    switch (check_wave_file(path)) {
      // Here continue moves on to the next candidate, while break leaves only the switch and
      // reaches PlaySoundW. A missing file keeps the reason an earlier candidate set.
      case WaveFile::Missing: continue;
      case WaveFile::NotPlayable: reason = L"it is not a playable wave file"; continue;
      case WaveFile::Playable: break;
    }
    if (PlaySoundW(path.c_str(), nullptr, flags)) {
      played_file_ = true;
      return S_OK;
    }
    reason = L"the system's player refused it";
  }
  report_process_error(L"AudioManager", E_FAIL,
                       L"The sound file cannot be played (" + std::wstring(reason) + L"): " + name);
  return E_FAIL;
}

STDMETHODIMP CAudioManager::CreateAudioBuffer(long samplingRate, short bitsPerSample, short channels, long bufferSize,
                                              IAudioBuffer** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // A plain PCM format describes one or two channels; more need a layout of speakers it has no
  // room for, and some drivers fail on the query itself instead of refusing it.
  if (samplingRate <= 0 || bitsPerSample <= 0 || bitsPerSample % 8 != 0 || channels < 1 || channels > 2 ||
      bufferSize <= 0) {
    return E_INVALIDARG;
  }
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(samplingRate);
  format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
  format.nBlockAlign = static_cast<WORD>(bitsPerSample * channels / 8);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  // The device is opened when the buffer starts; a format it cannot play fails now.
  if (waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR) return E_FAIL;
  Ref<IAudioBuffer> buffer;
  HRESULT hr =
      create_object<CAudioBuffer>(module(), nullptr, IID_IAudioBuffer, buffer.put_void(),
                                  static_cast<IAudioManagerInternal*>(this), format, static_cast<DWORD>(bufferSize));
  if (FAILED(hr)) return hr;
  Ref<IAudioBufferInternal> internal;
  buffer->QueryInterface(__uuidof(IAudioBufferInternal), internal.put_void());
  if (!internal) return E_FAIL;
  hr = internal->creation_status();
  if (FAILED(hr)) return hr;
  *result = buffer.detach();
  return S_OK;
}

}  // namespace kz
