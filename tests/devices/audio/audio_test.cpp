// Sound as scripts use it, through Wine's ALSA driver playing to a file device that the
// test's ALSA configuration names: what a tone or a buffer plays is read back from it.
#include <windows.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "devices/audio/tone_synthesis.h"
#include "host/error_reporter/error_reporter_publication.h"
#include "host/error_reporter/recording_error_reporter.h"
#include "module/com_object.h"
#include "module/ref.h"
#include "tests/application_sink.h"
#include "tests/fault_watch.h"
#include "tests/test_host.h"

namespace {

using kz::Ref;

// The file the device writes to, as this program sees it; empty when the test runs
// without the configuration that sets it up.
std::wstring capture_path() {
  // An unset variable and an empty one both give an empty path, which the rest of the tests read
  // as "no file device".
  const char* unix_path = std::getenv("KZ_AUDIO_CAPTURE");
  if (!unix_path || !*unix_path) return std::wstring();
  std::wstring path = L"Z:";
  // Wine shows the Unix root as drive Z:, so "/tmp/out" becomes "Z:\tmp\out".
  for (const char* p = unix_path; *p; ++p) path += *p == '/' ? L'\\' : static_cast<WCHAR>(*p);
  return path;
}

// A file that cannot be opened reads as an empty string, the same as a file with nothing in it.
// Sharing read, write and delete lets the open succeed while the audio driver still holds the
// capture file for writing.
std::string read_file(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char chunk[65536];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

// Replaces whatever is at the path. The ASSERT leaves only this function, so after a failed open
// the test goes on with the failure recorded.
void write_file(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Wine picks its first working audio driver; the file device is ALSA's, so the test asks for
// ALSA before anything of the process opens a device (a sound server on the machine would
// otherwise take the samples).
class AlsaDriver : public ::testing::Environment {
 public:
  // Runs once, before the first test of the program. Without a capture file the registry is left
  // alone, so Wine keeps its own choice of driver.
  void SetUp() override {
    if (capture_path().empty()) return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      return;
    }
    static const WCHAR kAlsa[] = L"alsa";
    // The size is in bytes and takes in the terminating null, as REG_SZ wants: sizeof the array,
    // not the string's length.
    RegSetValueExW(key, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(kAlsa), sizeof(kAlsa));
    RegCloseKey(key);
  }
};
// The initializer registers the environment before main runs the tests. The framework then owns
// the object and deletes it, so the pointer is kept only to have something to initialize.
const ::testing::Environment* const kAlsaDriver = ::testing::AddGlobalTestEnvironment(new AlsaDriver);

// Counts the threads of this process. The snapshot holds the threads of the whole system, whatever
// process id is passed with it, hence the comparison of owners.
int thread_count() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry = {};
  // Thread32First fails unless the size is filled in first.
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

// Runs this thread's messages, as the shell's loop does, until done() or the time is up.
bool run_loop_until(const std::function<bool()>& done, DWORD ms = 10000) {
  // The elapsed time is an unsigned difference, so it stays right when the tick count wraps round
  // to zero.
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    // Waits for a message but for 10 ms at most, so a condition that changes without one, such as
    // the thread count, is still polled. A done() that always returns false turns the function
    // into a plain pump for the given time; callers use that to let late events arrive and ignore
    // the result.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

// The threads the player's own work leaves once the system's audio threads have settled.
bool threads_back_to(int baseline) {
  // Fewer threads than the baseline also pass, since the system may end some of its own meanwhile.
  // The limit of 3 seconds is shorter than the 5-second tones that are stopped or released early,
  // so a thread that merely waited for its tone to end would be caught.
  return run_loop_until([&] { return thread_count() <= baseline; }, 3000);
}

// An application sink, as a script engine's: every event arrives through Invoke.
class Sink : public kztest::ApplicationSink<Sink> {
 public:
  using Handler = std::function<void(DISPID, DISPPARAMS*)>;
  explicit Sink(Handler handler) : handler_(std::move(handler)) {}
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    handler_(member, params);
    return S_OK;
  }

 private:
  Handler handler_;
};

// Connects a sink for the life of the connection object.
class Connection {
 public:
  Connection(IUnknown* source, const IID& events, Sink::Handler handler) {
    Ref<IConnectionPointContainer> container;
    source->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    EXPECT_TRUE(container);
    if (!container) return;
    EXPECT_HRESULT_SUCCEEDED(container->FindConnectionPoint(events, point_.put()));
    Ref<Sink> sink = kz::make_self<Sink>(std::move(handler));
    if (point_) {
      EXPECT_HRESULT_SUCCEEDED(point_->Advise(sink.get(), &cookie_));
    }
  }
  ~Connection() {
    if (point_ && cookie_) point_->Unadvise(cookie_);
  }

 private:
  Ref<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

// Two of the ids are equal because they belong to different event interfaces: the first to the
// tone's, the other two to the buffer's. A handler must know which source it is connected to.
constexpr DISPID kToneDone = 1, kNeedMoreData = 1, kBufferDone = 2;

class AudioTest : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CAudioManager", audio_.put()));
    capture_ = capture_path();
  }
  // Skips a test that needs the file device when the test runs without it.
  bool have_capture() {
    if (capture_.empty()) {
      ADD_FAILURE() << "KZ_AUDIO_CAPTURE is not set: run the test through ctest, which sets up the file device";
      return false;
    }
    return true;
  }
  Ref<ITone> tone(long frequency, long duration) {
    Ref<ITone> made;
    EXPECT_EQ(audio_->CreateTone(frequency, duration, made.put()), S_OK);
    return made;
  }
  // The played bytes without the silence the driver adds after them.
  std::string played(char silence) {
    std::string bytes = read_file(capture_);
    size_t end = bytes.find_last_not_of(silence);
    return end == std::string::npos ? std::string() : bytes.substr(0, end + 1);
  }
  // Every object of the module holds the module: its count shows objects left alive.
  ULONG module_references() {
    host_.module()->AddRef();
    return host_.module()->Release();
  }
  static DWORD handle_count() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
  }
  // The system starts audio threads of its own on first use and keeps them: a tone and a
  // buffer play once before threads are counted. The test framework starts a thread of its
  // own with the first trace of a thread (SCOPED_TRACE): one is kept here first.
  int warm_up() {
    SCOPED_TRACE("warm-up");
    tone(440, 5)->Start(VARIANT_TRUE);
    Ref<IAudioBuffer> buffer;
    EXPECT_EQ(audio_->CreateAudioBuffer(8000, 8, 1, 80, buffer.put()), S_OK);
    if (buffer) {
      buffer->Start();
      run_loop_until([] { return false; }, 50);
      buffer->Stop();
    }
    run_loop_until([] { return false; }, 200);
    return thread_count();
  }
  Ref<IAudioManager> audio_;
  std::wstring capture_;
};

// Runs one set of checks over the three objects that have a volume, through a pair of put and get
// closures for each.
TEST_F(AudioTest, VolumesAboveOneHundredAreRefusedAndKeepTheValue) {
  Ref<ITone> t = tone(440, 100);
  Ref<IAudioBuffer> buffer;
  ASSERT_EQ(audio_->CreateAudioBuffer(22050, 16, 1, 1024, buffer.put()), S_OK);
  struct Case {
    const char* name;
    std::function<HRESULT(unsigned char)> put;
    std::function<unsigned char()> get;
  };
  const Case cases[] = {
      {"manager", [&](unsigned char v) { return audio_->put_Volume(v); },
       [&] {
         unsigned char v = 0;
         audio_->get_Volume(&v);
         return v;
       }},
      {"tone", [&](unsigned char v) { return t->put_Volume(v); },
       [&] {
         unsigned char v = 0;
         t->get_Volume(&v);
         return v;
       }},
      {"buffer", [&](unsigned char v) { return buffer->put_Volume(v); },
       [&] {
         unsigned char v = 0;
         buffer->get_Volume(&v);
         return v;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.get(), 100);  // the initial volume
    EXPECT_EQ(c.put(0), S_OK);
    EXPECT_EQ(c.put(100), S_OK);
    EXPECT_EQ(c.put(101), E_INVALIDARG);
    EXPECT_EQ(c.put(255), E_INVALIDARG);
    // The last accepted value was 100, so reading it here shows that neither 101 nor 255 was
    // stored or clamped into place.
    EXPECT_EQ(c.get(), 100);
  }
}

TEST_F(AudioTest, SystemSoundsPlay) {
  EXPECT_EQ(audio_->SystemBeep(), S_OK);
  EXPECT_EQ(audio_->SystemClick(), S_OK);
  EXPECT_EQ(audio_->SystemError(), S_OK);
  EXPECT_EQ(audio_->SystemAlarm(), S_OK);
}

TEST_F(AudioTest, AudioBufferFormatsAreChecked) {
  struct Case {
    long rate;
    short bits, channels;
    long size;
    HRESULT result;
  };
  const Case cases[] = {{44100, 8, 1, 1, S_OK},
                        {8000, 16, 2, 4096, S_OK},
                        {0, 16, 1, 1024, E_INVALIDARG},
                        {-1, 16, 1, 1024, E_INVALIDARG},
                        {22050, 0, 1, 1024, E_INVALIDARG},
                        {22050, 12, 1, 1024, E_INVALIDARG},
                        {22050, 16, 0, 1024, E_INVALIDARG},
                        {8000, 16, 3, 1000, E_INVALIDARG},  // more than a plain PCM format describes
                        {8000, 16, 64, 1000, E_INVALIDARG},
                        {8000, 16, 300, 1000, E_INVALIDARG},
                        {8000, 16, -2, 1000, E_INVALIDARG},
                        {22050, 16, 1, 0, E_INVALIDARG},
                        {22050, 16, 1, -5, E_INVALIDARG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.bits << " bits, " << c.channels << " channels, "
                                    << c.size);
    Ref<IAudioBuffer> buffer;
    EXPECT_EQ(audio_->CreateAudioBuffer(c.rate, c.bits, c.channels, c.size, buffer.put()), c.result);
    EXPECT_EQ(bool(buffer), c.result == S_OK);
  }
  EXPECT_EQ(audio_->CreateAudioBuffer(22050, 16, 1, 1024, nullptr), E_POINTER);
}

// How much of a tone the device got in order. When the system's mixer thread is late with the
// samples (a busy machine), Wine's driver plays silence until they come (up to a period, 10 ms,
// at a time), at any point of the tone: silence the tone does not hold is taken out, nothing
// else is. Taking a silent byte as the tone's own whenever the tone has one there is safe, since
// every byte taken out is silent as well.
struct LateSilenceMatch {
  size_t samples = 0;  // of the tone, matched in order
  size_t end = 0;      // the bytes of the device's that they took
  size_t late = 0;     // silent bytes taken out
};

LateSilenceMatch match_with_late_silence(const std::string& got, const std::vector<uint8_t>& tone) {
  constexpr uint8_t kSilence = 0x80;
  LateSilenceMatch match;
  while (match.samples < tone.size() && match.end < got.size()) {
    uint8_t byte = static_cast<uint8_t>(got[match.end++]);
    if (byte == tone[match.samples]) {
      ++match.samples;
    } else if (byte == kSilence) {
      ++match.late;
    } else {
      --match.end;
      break;
    }
  }
  return match;
}

// Each tone arrives at the device sample for sample: the loops of the cut block, then the fade.
TEST_F(AudioTest, TonesReachTheDeviceSampleForSample) {
  if (!have_capture()) return;
  struct Case {
    long frequency, duration;
    unsigned char volume;
    size_t length;  // what the device gets
  };
  const Case cases[] = {
      {440, 1000, 100, 218 * 200 + 441},  // the 250-sample block, cut to 200, 218 times, and the fade
      {100, 500, 100, 49 * 441 + 441},    // one whole period looped 49 times
      {440, 5, 100, 220},                 // one block, no fade
      {440, 1000, 0, 175 * 250 + 441},    // flat: nothing to cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.duration << " ms, volume " << int(c.volume));
    Ref<ITone> t = tone(c.frequency, c.duration);
    ASSERT_EQ(t->put_Volume(c.volume), S_OK);
    ASSERT_EQ(t->Start(VARIANT_TRUE), S_OK);
    std::vector<uint8_t> expected = kz::audio::plan_tone(c.frequency, c.duration, c.volume).samples();
    ASSERT_EQ(expected.size(), c.length);
    // The driver pads with 128; a flat tone of 127 stays apart from it.
    std::string got = played('\x80');
    LateSilenceMatch match = match_with_late_silence(got, expected);
    EXPECT_EQ(match.samples, c.length) << "samples in order, from the first; late silence taken out: " << match.late;
    EXPECT_EQ(match.end, got.size()) << "bytes after the tone";
  }
}

// One tone object serves all the cases, with its duration changed between them, so this also
// covers starting a finished tone again.
TEST_F(AudioTest, ToneDoneArrivesOnTheCreatingThread) {
  Ref<ITone> t = tone(440, 30);
  std::vector<DWORD> done_threads;
  Connection events(t.get(), DIID__IToneEvents_dispatch, [&](DISPID id, DISPPARAMS* params) {
    EXPECT_EQ(id, kToneDone);
    EXPECT_EQ(params->cArgs, 1u);
    done_threads.push_back(GetCurrentThreadId());
  });
  struct Case {
    const char* name;
    long duration;
    VARIANT_BOOL blocking;
  };
  const Case cases[] = {{"blocking: before Start returns", 30, VARIANT_TRUE},
                        {"through the loop", 30, VARIANT_FALSE},
                        {"a long tone through the loop", 200, VARIANT_FALSE},
                        {"nothing to sound still ends", 0, VARIANT_TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(t->put_Duration(c.duration), S_OK);
    done_threads.clear();
    ASSERT_EQ(t->Start(c.blocking), S_OK);
    if (c.blocking) {
      // Checked before any messages are run here: a blocking Start has to deliver the event
      // itself, not leave it queued for the loop.
      EXPECT_EQ(done_threads.size(), 1u);
    }
    EXPECT_TRUE(run_loop_until([&] { return !done_threads.empty(); }));
    // Keeps the loop running a little longer so that a second Done for the same Start would be
    // seen by the count below.
    run_loop_until([] { return false; }, 50);
    ASSERT_EQ(done_threads.size(), 1u);  // once per Start
    EXPECT_EQ(done_threads[0], GetCurrentThreadId());
  }
}

// Every case leaves its player finished, stopped or released by the time it returns; the thread
// count must then fall back to the baseline taken after the warm-up.
TEST_F(AudioTest, StoppedOrReleasedPlayersLeaveNoThread) {
  int baseline = warm_up();
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  bool done = false;
  const Case cases[] = {
      {"a tone that finished", [&] { tone(440, 20)->Start(VARIANT_TRUE); }},
      {"a tone stopped while sounding",
       [&] {
         Ref<ITone> t = tone(440, 5000);
         Connection events(t.get(), DIID__IToneEvents_dispatch, [&](DISPID, DISPPARAMS*) { done = true; });
         EXPECT_EQ(t->Start(VARIANT_FALSE), S_OK);
         // Shows that a sounding tone does have a thread of its own; without this the later return
         // to the baseline would prove nothing.
         EXPECT_GT(thread_count(), baseline);
         EXPECT_EQ(t->Stop(), S_OK);
         EXPECT_TRUE(threads_back_to(baseline));
         // Any Done already queued when Stop was called would be dispatched here, before the flag
         // is looked at.
         run_loop_until([] { return false; }, 50);
         EXPECT_FALSE(done) << "a stopped tone raises no Done";
       }},
      {"a tone released while sounding", [&] { tone(440, 5000)->Start(VARIANT_FALSE); }},
      {"a buffer released while playing",
       [&] {
         Ref<IAudioBuffer> buffer;
         ASSERT_EQ(audio_->CreateAudioBuffer(8000, 8, 1, 4000, buffer.put()), S_OK);
         // The handler leaves the size as it came, never setting the zero with which the other
         // handlers end a stream, so the buffer is still playing when it goes. The connection is
         // declared after the buffer and so is undone before the buffer is released.
         Connection events(buffer.get(), DIID__IAudioBufferEvents_dispatch, [](DISPID, DISPPARAMS*) {});
         EXPECT_EQ(buffer->Start(), S_OK);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_TRUE(threads_back_to(baseline)) << thread_count() << " threads, " << baseline << " before";
  }
}

// The handler of a buffer fills blocks with a running count of 16-bit samples.
class Stream {
 public:
  explicit Stream(int blocks) : blocks_(blocks) {}
  // Event arguments arrive in reverse order: entry 0 is the last one, the block's size by
  // reference, and entry 1 is the block's address passed as a 32-bit integer. The handler fills
  // the memory in place and answers through the size.
  void need_more_data(DISPPARAMS* params) {
    EXPECT_EQ(params->cArgs, 3u);
    EXPECT_EQ(params->rgvarg[0].vt, VT_BYREF | VT_I4);
    auto* samples = reinterpret_cast<short*>(static_cast<INT_PTR>(params->rgvarg[1].lVal));
    long* size = params->rgvarg[0].plVal;
    ++requests;
    // Setting the size to zero tells the buffer that the stream is over. Such requests count in
    // requests but not in given, so setting given back to 0 lets the same stream supply its blocks
    // again.
    if (given >= blocks_) {
      *size = 0;
      return;
    }
    long count = *size / 2;
    // The size is in bytes, so a block of 1000 takes 500 samples. The count runs on across blocks,
    // and the cast wraps: sample 4681 is 32767 and sample 4682 is -32762. A check must apply the
    // same cast.
    for (long i = 0; i < count; ++i) samples[i] = static_cast<short>(next++ * 7);
    ++given;
  }
  int blocks_;
  int given = 0, requests = 0, done = 0;
  long next = 0;
};

TEST_F(AudioTest, ABufferStreamArrivesWholeAndInOrder) {
  if (!have_capture()) return;
  Ref<IAudioBuffer> buffer;
  ASSERT_EQ(audio_->CreateAudioBuffer(22050, 16, 1, 1000, buffer.put()), S_OK);
  Stream stream(12);
  std::vector<DWORD> threads;
  Connection events(buffer.get(), DIID__IAudioBufferEvents_dispatch, [&](DISPID id, DISPPARAMS* params) {
    threads.push_back(GetCurrentThreadId());
    if (id == kNeedMoreData) stream.need_more_data(params);
    if (id == kBufferDone) ++stream.done;
  });
  ASSERT_EQ(buffer->Start(), S_OK);
  EXPECT_EQ(buffer->Start(), E_FAIL) << "already playing";
  ASSERT_TRUE(run_loop_until([&] { return stream.done > 0; }));
  run_loop_until([] { return false; }, 50);
  EXPECT_EQ(stream.done, 1);
  EXPECT_EQ(buffer->Stop(), S_FALSE) << "no longer playing";
  for (DWORD thread : threads) EXPECT_EQ(thread, GetCurrentThreadId());
  std::string got = played('\0');
  std::vector<short> samples(got.size() / 2);
  memcpy(samples.data(), got.data(), samples.size() * 2);
  constexpr size_t kBlockSamples = 500, kStreamSamples = 12 * kBlockSamples;
  size_t next = 0, at = 0;  // the stream's next sample, and where it should be played
  while (at < samples.size() && next < kStreamSamples) {
    if (samples[at] == static_cast<short>(next * 7)) {
      ++next;
      ++at;
      continue;
    }
    // A handler that is late for its block (a busy machine) leaves the device nothing to play,
    // and the driver plays silence until the block comes: silence may stand between two blocks,
    // never inside one.
    if (samples[at] != 0 || next % kBlockSamples != 0) break;
    while (at < samples.size() && samples[at] == 0) ++at;
  }
  EXPECT_EQ(next, kStreamSamples) << "samples in order, from the first; then " << (at < samples.size() ? samples[at] : 0)
                                  << " at " << at;
  // The driver may write its last period again after rewinding over it, which a file device
  // cannot take back: anything after the stream must be a copy of what was played last.
  std::string extra = got.substr(std::min(got.size(), 2 * at));
  EXPECT_TRUE(extra.size() <= 2000 && got.compare(2 * at - extra.size(), extra.size(), extra) == 0)
      << extra.size() << " bytes after the stream that are not a copy of its end";
}

// The master volume and the buffer's own multiply on the device's volume.
TEST_F(AudioTest, VolumesScaleWhatABufferPlays) {
  if (!have_capture()) return;
  // Plays three blocks at the given volumes and returns the largest absolute sample captured, or
  // -1 if no buffer could be made. The capture is read untrimmed, as added zeros cannot raise a
  // peak.
  auto peak_played = [&](unsigned char master, unsigned char own) {
    EXPECT_EQ(audio_->put_Volume(master), S_OK);
    Ref<IAudioBuffer> buffer;
    EXPECT_EQ(audio_->CreateAudioBuffer(22050, 16, 1, 2000, buffer.put()), S_OK);
    if (!buffer) return -1;
    EXPECT_EQ(buffer->put_Volume(own), S_OK);
    int blocks = 0, done = 0;
    Connection events(buffer.get(), DIID__IAudioBufferEvents_dispatch, [&](DISPID id, DISPPARAMS* params) {
      if (id != kNeedMoreData) {
        ++done;
        return;
      }
      auto* samples = reinterpret_cast<short*>(static_cast<INT_PTR>(params->rgvarg[1].lVal));
      if (blocks++ >= 3) {
        *params->rgvarg[0].plVal = 0;
        return;
      }
      // 1000 samples fill the whole 2000-byte block. The alternating sign gives every sample the
      // same magnitude, so the peak follows the volume directly.
      for (int i = 0; i < 1000; ++i) samples[i] = i % 2 ? 16000 : -16000;
    });
    EXPECT_EQ(buffer->Start(), S_OK);
    EXPECT_TRUE(run_loop_until([&] { return done > 0; }));
    std::string got = read_file(capture_);
    int peak = 0;
    for (size_t i = 0; i + 1 < got.size(); i += 2) {
      short sample = 0;
      memcpy(&sample, got.data() + i, 2);
      // Widening to int before taking the absolute value keeps -32768 in range.
      peak = std::max(peak, std::abs(int(sample)));
    }
    return peak;
  };
  // Everything is measured against what full volume really gives at the device, not against 16000,
  // so a fixed scaling in the driver does not matter.
  int full = peak_played(100, 100);
  ASSERT_GT(full, 0);
  struct Case {
    unsigned char master, own;
    double ratio;
  };
  for (const Case& c : {Case{100, 50, 0.5}, Case{50, 100, 0.5}, Case{50, 50, 0.25}, Case{100, 0, 0}, Case{0, 100, 0}}) {
    SCOPED_TRACE(testing::Message() << "master " << int(c.master) << ", own " << int(c.own));
    // The expected ratio is master * own / 10000, so 50 and 50 give 0.25. The margin is 2% of the
    // full peak plus one; with a full peak of 16000 that is 321, and a muted buffer must stay
    // below it as well.
    EXPECT_NEAR(peak_played(c.master, c.own), full * c.ratio, full * 0.02 + 1);
  }
  audio_->put_Volume(100);
}

TEST_F(AudioTest, StartStopAndReleaseFromTheHandlers) {
  kztest::FaultWatch faults;
  int baseline = warm_up();
  ULONG references = module_references();
  DWORD handles = handle_count();
  struct Case {
    const char* name;
    int blocks;            // blocks the stream gives
    int stop_at_request;   // Stop from NeedMoreData at this request (0: never)
    int restarts;          // Start again from Done this many times
    bool release_in_done;  // drop the last reference from Done
    int dones;
  };
  const Case cases[] = {
      {"stop from NeedMoreData, no Done", 10, 3, 0, false, 0},
      {"stop from the first NeedMoreData", 10, 1, 0, false, 0},
      {"start again from Done", 2, 0, 2, false, 3},
      {"release from Done", 2, 0, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IAudioBuffer> buffer;
    ASSERT_EQ(audio_->CreateAudioBuffer(8000, 8, 1, 800, buffer.put()), S_OK);
    Stream stream(c.blocks);
    int restarts = 0;
    bool released = false;
    IAudioBuffer* raw = buffer.get();
    std::unique_ptr<Connection> connection;
    connection =
        std::make_unique<Connection>(raw, DIID__IAudioBufferEvents_dispatch, [&](DISPID id, DISPPARAMS* params) {
          if (id == kNeedMoreData) {
            stream.need_more_data(params);
            if (stream.requests == c.stop_at_request) {
              EXPECT_EQ(raw->Stop(), S_OK);
            }
            return;
          }
          ++stream.done;
          if (restarts < c.restarts) {
            ++restarts;
            stream.given = 0;
            EXPECT_EQ(raw->Start(), S_OK);
          } else if (c.release_in_done && !released) {
            released = true;
            connection.reset();
            buffer.reset();
          }
        });
    ASSERT_EQ(raw->Start(), S_OK);
    run_loop_until([&] { return stream.done >= c.dones && (c.dones > 0 || stream.requests >= c.stop_at_request); },
                   5000);
    run_loop_until([] { return false; }, 100);
    EXPECT_EQ(stream.done, c.dones);
    connection.reset();
    buffer.reset();
    EXPECT_TRUE(threads_back_to(baseline)) << thread_count() << " threads, " << baseline << " before";
    EXPECT_EQ(module_references(), references) << "every buffer is gone";
    EXPECT_EQ(faults.faults(), 0) << "at " << faults.last_address();
    EXPECT_EQ(handle_count(), handles);
  }
}

TEST_F(AudioTest, ATonesDoneHandlerStartsItAgainAndReleasesIt) {
  kztest::FaultWatch faults;
  int baseline = warm_up();
  ULONG references = module_references();
  struct Case {
    const char* name;
    VARIANT_BOOL blocking_restart;
  };
  for (const Case& c :
       {Case{"restarted without waiting", VARIANT_FALSE}, Case{"restarted and waited for", VARIANT_TRUE}}) {
    SCOPED_TRACE(c.name);
    Ref<ITone> t = tone(440, 20);
    ITone* raw = t.get();
    int dones = 0;
    std::unique_ptr<Connection> connection;
    connection = std::make_unique<Connection>(raw, DIID__IToneEvents_dispatch, [&](DISPID, DISPPARAMS*) {
      if (++dones < 3) {
        EXPECT_EQ(raw->Start(c.blocking_restart), S_OK);
      } else {
        connection.reset();
        t.reset();  // the last reference goes inside the tone's own event
      }
    });
    ASSERT_EQ(raw->Start(VARIANT_FALSE), S_OK);
    EXPECT_TRUE(run_loop_until([&] { return dones >= 3; }));
    run_loop_until([] { return false; }, 50);
    EXPECT_EQ(dones, 3);
    EXPECT_FALSE(t);
    EXPECT_TRUE(threads_back_to(baseline)) << thread_count() << " threads, " << baseline << " before";
    EXPECT_EQ(module_references(), references) << "the tone is gone";
    EXPECT_EQ(faults.faults(), 0) << "at " << faults.last_address();
  }
}

// Adds a scratch folder, made the current one for the test, and a published reporter that records
// the errors the module reports.
class SoundFileTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"kz_audio_test\\";
    // The result is not checked, since a folder left by an earlier run serves as well.
    CreateDirectoryW(folder_.c_str(), nullptr);
    WCHAR current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    previous_ = current;
    SetCurrentDirectoryW(folder_.c_str());  // relative names are not found beside the program by chance
    publication_ = std::make_unique<kzhost::ErrorReporterPublication>(&reporter_);
    ASSERT_TRUE(publication_->published());
  }
  void TearDown() override {
    // The order matters: the reporter is withdrawn first, then the current folder is put back, as
    // Windows does not remove a folder that is a process's current one. The files go before the
    // folder, which has to be empty to be removed.
    publication_.reset();
    SetCurrentDirectoryW(previous_.c_str());
    for (const std::wstring& file : made_) DeleteFileW(file.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring make(const std::wstring& path, const std::string& bytes) {
    write_file(path, bytes);
    // Full paths are kept because one of the files is made beside the module, outside the scratch
    // folder.
    made_.push_back(path);
    return path;
  }
  // Lowest byte first, as wave files store numbers: 44100 is AC44 in hex and becomes 44 AC 00 00.
  static std::string u32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
  // A wave file of 8-bit mono samples at 44100 per second.
  static std::string wave(const std::string& samples) {
    // The lengths are passed explicitly because the literals contain zero bytes, at which a plain
    // string constructor would stop. The rate appears twice: with one byte per sample, bytes per
    // second equal samples per second.
    std::string format =
        std::string("\x01\x00\x01\x00", 4) + u32(44100) + u32(44100) + std::string("\x01\x00\x08\x00", 4);
    // The first size counts all that follows it. With 2000 samples that is 4 + 8 + 16 + 8 + 2000 =
    // 2036, in a file of 2044 bytes.
    return "RIFF" + u32(static_cast<uint32_t>(4 + 8 + format.size() + 8 + samples.size())) + "WAVE" + "fmt " +
           u32(static_cast<uint32_t>(format.size())) + format + "data" + u32(static_cast<uint32_t>(samples.size())) +
           samples;
  }
  HRESULT play(const std::wstring& name) {
    BSTR text = SysAllocString(name.c_str());
    HRESULT hr = audio_->PlaySoundFromFile(text, VARIANT_TRUE);
    // The string stays the caller's, so it is freed here whether or not the sound played.
    SysFreeString(text);
    return hr;
  }
  std::wstring folder_, previous_;
  std::vector<std::wstring> made_;
  kzhost::RecordingErrorReporter reporter_;
  std::unique_ptr<kzhost::ErrorReporterPublication> publication_;
};

TEST_F(SoundFileTest, FilesPlayOrFailClearly) {
  std::string samples;
  for (int i = 0; i < 2000; ++i) samples += static_cast<char>(i % 200 + 20);
  std::wstring good = make(folder_ + L"good.wav", wave(samples));
  make(folder_ + L"text.wav", "this is not a sound");
  make(folder_ + L"cut.wav", wave(samples).substr(0, 30));
  // Beside kzcore.dll, in the build tree that a second suite beside this one shares: a name
  // of this run's own.
  const std::wstring beside = L"kz_audio_beside_module_" + std::to_wstring(std::random_device()()) + L".wav";
  make(kztest::program_folder() + L"\\" + beside, wave(samples));
  struct Case {
    const char* name;
    std::wstring file;
    HRESULT result;
    const wchar_t* reason;  // in the text reported on failure
  };
  const Case cases[] = {
      {"a full path", good, S_OK, nullptr},
      {"relative to the current folder", L"good.wav", S_OK, nullptr},
      {"found in the module's folder", beside, S_OK, nullptr},
      {"missing", L"missing.wav", E_FAIL, L"not found"},
      {"not a wave file", L"text.wav", E_FAIL, L"not a playable wave file"},
      {"cut short", L"cut.wav", E_FAIL, L"not a playable wave file"},
      {"no name", L"", E_FAIL, L"no file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reporter_.clear();
    EXPECT_EQ(play(c.file), c.result);
    if (c.result == S_OK && !capture_.empty()) {
      run_loop_until([] { return false; }, 100);
      EXPECT_NE(read_file(capture_).find(samples), std::string::npos) << "the file's samples reach the device";
    }
    if (!c.reason) {
      EXPECT_TRUE(reporter_.reports().empty());
      continue;
    }
    ASSERT_EQ(reporter_.reports().size(), 1u) << "one report per failure";
    const kzhost::ErrorReport& report = reporter_.reports()[0];
    EXPECT_EQ(report.code, E_FAIL);
    const std::wstring& text = report.description;
    EXPECT_NE(text.find(c.reason), std::wstring::npos) << std::string(text.begin(), text.end());
    EXPECT_TRUE(text.size() >= c.file.size() && text.compare(text.size() - c.file.size(), c.file.size(), c.file) == 0)
        << "ends with the name as given: " << std::string(text.begin(), text.end());
  }
}

}  // namespace
