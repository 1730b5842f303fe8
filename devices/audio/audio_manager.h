/*
 * Pushes master volume changes out to live audio buffers: put_Volume stores the value, then calls
 * apply_output_volume on each registered buffer. A buffer is handed the manager's internal
 * interface when it is made, and must call remove_buffer before it dies, since the list holds bare
 * pointers. Tones get no link to the manager, so the master volume does not reach them.
 */
#pragma once
// The entry point of sound: system sounds, wave files, and the tones and audio buffers it
// makes. One per module; it keeps the master volume of the audio buffers.
#include <windows.h>

#include <vector>

#include "devices/audio/audio_manager_internal.h"
#include "module/object.h"

namespace kz {

class CAudioManager : public IAudioManagerInternal,
                      public ObjectBase,
                      public Dispatch<IAudioManager>,
                      public ErrorSupport<IAudioManager>,
                      public ClassInformation<CAudioManager, IAudioManagerInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::AudioManager;
  // IUnknown always resolves through the same base, because COM compares that pointer to decide
  // object identity.
  static constexpr InterfaceEntry<CAudioManager> kInterfaces[] = {
      {IID_IUnknown, as<CAudioManager, IAudioManagerInternal>},
      {__uuidof(IAudioManagerInternal), as<CAudioManager, IAudioManagerInternal>},
      {IID_IDispatch, as<CAudioManager, IAudioManager>},
      {IID_IAudioManager, as<CAudioManager, IAudioManager>},
      {IID_ISupportErrorInfo, as<CAudioManager, ISupportErrorInfo>},
      {IID_IClassInformation, as<CAudioManager, IClassInformation>},
  };
  explicit CAudioManager(Module* module) : ObjectBase(module) {}
  ~CAudioManager() override;

  unsigned char STDMETHODCALLTYPE master_volume() override { return volume_; }
  void STDMETHODCALLTYPE add_buffer(IAudioBufferInternal* buffer) override;
  void STDMETHODCALLTYPE remove_buffer(IAudioBufferInternal* buffer) override;

  STDMETHODIMP get_Volume(unsigned char* result) override;
  STDMETHODIMP put_Volume(unsigned char value) override;
  STDMETHODIMP SystemBeep() override;
  STDMETHODIMP SystemClick() override;
  STDMETHODIMP SystemError() override;
  STDMETHODIMP SystemAlarm() override;
  STDMETHODIMP CreateTone(long Frequency, long Duration, ITone** result) override;
  // Tries the name as given first, then, if relative, in the module's folder; S_OK comes with the
  // first candidate the player accepts.
  STDMETHODIMP PlaySoundFromFile(BSTR filename, VARIANT_BOOL blocking) override;
  // Derives the block size from the arguments: 16 bits and 2 channels give 16 * 2 / 8 = 4 bytes.
  STDMETHODIMP CreateAudioBuffer(long samplingRate, short bitsPerSample, short channels, long bufferSize,
                                 IAudioBuffer** result) override;

 private:
  // 0 to 100; put_Volume refuses more and keeps the old value.
  unsigned char volume_ = 100;
  std::vector<IAudioBufferInternal*> buffers_;  // not held: each removes itself when it goes
  bool played_file_ = false;
};

}  // namespace kz
