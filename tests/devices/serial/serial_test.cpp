// Serial ports under Wine: opening failures everywhere, and with two ports joined
// through a pseudo-terminal pair (KZ_SERIAL_PAIR, set by with_port_pair.sh) reads and
// writes both ways, settings round trips and PortReadable on every tick.
#include <windows.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "module/com_object.h"
#include "module/ref.h"
#include "tests/application_sink.h"
#include "tests/test_host.h"

namespace {

using kz::Ref;
using namespace kztest;

// The module's own codes, in the facility COM leaves to interfaces; the low words are 700, 701 and
// 704.
constexpr HRESULT kInUse = static_cast<HRESULT>(0x800402BC);
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x800402BD);
constexpr HRESULT kNotOpened = static_cast<HRESULT>(0x800402C0);

// The port's calls take a buffer as an address in a long, which holds a whole pointer in a 32-bit
// build. The string must outlive the call and, for a read, already have the full size, since the
// bytes land in place.
long address_of(const std::string& bytes) { return static_cast<long>(reinterpret_cast<INT_PTR>(bytes.data())); }

// Records PortReadable and PortError through automation.
class PortEventLog : public kztest::ApplicationSink<PortEventLog> {
 public:
  PortEventLog() : ApplicationSink(DIID__ISerialEvents_dispatch) {}
  std::vector<std::pair<DISPID, long>> events;
  size_t count(DISPID id) const {
    size_t n = 0;
    for (const auto& e : events) n += e.first == id;
    return n;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    // Automation passes arguments in reverse, so rgvarg[0] is the last one. An event with fewer
    // than two arguments is logged with 0.
    events.push_back({id, params->cArgs > 1 ? params->rgvarg[0].lVal : 0});
    return S_OK;
  }
};

using PortEvents = kz::Object<PortEventLog, kz::Freed::ByScope>;
constexpr DISPID kPortReadable = 1;

class SerialTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CSerialManager", manager_.put()));
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CShell", loop_.put()));
  }
  // The BSTR is made with an explicit length so that a name with a zero inside reaches OpenPort
  // whole.
  HRESULT open(const std::wstring& name, Ref<ISerialPort>* port) {
    BSTR text = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    HRESULT hr = manager_->OpenPort(text, port->put());
    SysFreeString(text);
    return hr;
  }
  // Events arrive while the loop iterates, so tests wait here instead of sleeping. The unsigned
  // subtraction stays right when the tick count wraps.
  void pump_for(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) loop_->Iterate(10);
  }
  // A deque does not move its elements when it grows at the end, so a sink's address stays valid
  // after Advise. Declared first, it is destroyed after the other members.
  std::deque<PortEvents> sinks_;  // outlive the ports that may hold them
  Ref<ISerialManager> manager_;
  Ref<IEventManager> loop_;
};

TEST_F(SerialTest, OpeningFailuresGiveTheirCodes) {
  WCHAR folder[MAX_PATH], file[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // With 0 as the number, GetTempFileNameW also creates the file, so this name can be opened and
  // fails for not being a port.
  GetTempFileNameW(folder, L"kzs", 0, file);  // a plain file is no port
  struct Case {
    std::wstring name;
    HRESULT expected;
  } cases[] = {
      {L"COM97", kNotFound},  {L"\\\\.\\COM98", kNotFound},          {L"", kNotFound},
      {file, kNotOpened},     {std::wstring(L"COM1\0x", 6), E_FAIL},  // a name with a zero inside cannot be said
      {L"COM\x4E00", E_FAIL},                                         // nor one the code page has no bytes for
  };
  for (const Case& c : cases) {
    Ref<ISerialPort> port;
    EXPECT_EQ(c.expected, open(c.name, &port)) << std::string(c.name.begin(), c.name.end());
    EXPECT_FALSE(port);
  }
  DeleteFileW(file);
  Ref<ISerialPort> port;
  EXPECT_EQ(E_POINTER, manager_->OpenPort(nullptr, nullptr));
}

// The two joined ports: the module opens the first, the test plays the device on the second.
class SerialPairTest : public SerialTest {
 protected:
  void SetUp() override {
    SerialTest::SetUp();
    char pair[64] = {};
    // Returns 0 when the variable is missing. The skip leaves SetUp, and the test body does not
    // run.
    if (!GetEnvironmentVariableA("KZ_SERIAL_PAIR", pair, sizeof pair)) {
      GTEST_SKIP() << "no joined ports: run through with_port_pair.sh (devices_serial_pair_test)";
    }
    // The variable holds two names with a space between: the module's port, then the device's.
    std::string names(pair);
    const size_t space = names.find(' ');
    ASSERT_NE(std::string::npos, space);
    name_ = std::wstring(names.begin(), names.begin() + space);
    device_ = CreateFileA(names.substr(space + 1).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                          nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, device_) << "the device side did not open: " << GetLastError();
    COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, 2000, 0, 2000};  // a read waits up to 2 s for its first byte
    SetCommTimeouts(device_, &timeouts);
    ASSERT_EQ(S_OK, open(name_, &port_));
  }
  // Runs after a skipped or failed SetUp too, hence the check for a handle that was not opened.
  // The module's port is released before the device side closes.
  void TearDown() override {
    port_.reset();
    if (device_ != INVALID_HANDLE_VALUE) CloseHandle(device_);
  }
  // One read may bring fewer bytes than asked, so parts are gathered until the size is reached or
  // 3 seconds have passed. A read begun just before that limit can still wait its own 2 seconds.
  // On a timeout the short string is returned and the caller's comparison fails.
  std::string device_read(DWORD size) {
    std::string bytes;
    const DWORD start = GetTickCount();
    while (bytes.size() < size && GetTickCount() - start < 3000) {
      std::string part(size - bytes.size(), '\0');
      DWORD done = 0;
      if (!ReadFile(device_, &part[0], static_cast<DWORD>(part.size()), &done, nullptr)) break;
      // Appends just the bytes that came; the rest of the part is still filler zeros.
      bytes.append(part, 0, done);
    }
    return bytes;
  }
  void device_write(const std::string& bytes) {
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(device_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    ASSERT_EQ(bytes.size(), done);
  }
  long input_len() {
    long n = -1;
    EXPECT_EQ(S_OK, port_->GetInputLen(&n));
    return n;
  }

  std::wstring name_;
  HANDLE device_ = INVALID_HANDLE_VALUE;
  Ref<ISerialPort> port_;
};

TEST_F(SerialPairTest, BytesGoBothWays) {
  EXPECT_EQ(S_OK, port_->Write(address_of("to the device"), 13));
  EXPECT_EQ("to the device", device_read(13));
  device_write("from it");
  // The bytes take a moment to cross the pair, so the count is polled for up to 3 seconds before
  // it is checked.
  const DWORD start = GetTickCount();
  while (input_len() < 7 && GetTickCount() - start < 3000) Sleep(10);
  ASSERT_EQ(7, input_len());
  // Eight filler bytes follow the seven expected ones and show whether Read writes past the count
  // it was given.
  std::string got(7 + 8, '\x5A');
  EXPECT_EQ(S_OK, port_->Read(address_of(got), 7));
  EXPECT_EQ("from it", got.substr(0, 7));
  EXPECT_EQ(std::string(8, '\x5A'), got.substr(7)) << "nothing past what was asked";
  EXPECT_EQ(S_FALSE, port_->Read(address_of(got), 4)) << "nothing waits: the read returns at once, short";
  EXPECT_EQ(E_INVALIDARG, port_->Read(address_of(got), -1));
  EXPECT_EQ(E_POINTER, port_->Write(0, 3));
}

TEST_F(SerialPairTest, WaitingBytesAreReportedOnEveryTickUntilRead) {
  PortEvents& sink = sinks_.emplace_back();
  Ref<IConnectionPointContainer> container;
  // The usual COM route to events: the port gives its container, the container the point for this
  // interface, and Advise attaches the sink.
  ASSERT_EQ(S_OK, port_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID__ISerialEvents_dispatch, point.put()));
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, point->Advise(&sink, &cookie));
  pump_for(250);
  EXPECT_EQ(0u, sink.count(kPortReadable)) << "nothing has arrived";
  device_write("abc");
  // At ten ticks a second, 550 ms holds about five; the bounds of 3 and 6 leave room for a slow
  // machine.
  pump_for(550);
  const size_t ticks = sink.count(kPortReadable);
  EXPECT_GE(ticks, 3u) << "again on each tick while the bytes stay unread";
  EXPECT_LE(ticks, 6u) << "no more often than ten times a second";
  std::string got(3, '\0');
  EXPECT_EQ(S_OK, port_->Read(address_of(got), 3));
  EXPECT_EQ("abc", got);
  pump_for(300);
  // Allows one further report after the read; about three more would come in 300 ms if the bytes
  // still counted as waiting.
  EXPECT_LE(sink.count(kPortReadable), ticks + 1) << "read bytes are not reported again";
  EXPECT_EQ(0u, sink.count(2)) << "no line errors";
}

TEST_F(SerialPairTest, SettingsComeBackAsSet) {
  // A pseudo-terminal keeps 8 data bits and no parity whatever it is told, so those two
  // travel as 8 and none here (their mapping both ways is checked by the native tests).
  struct Case {
    long baud, stop, handshake;
  } cases[] = {
      {9600, 128, 1024}, {115200, 256, 511}, {19200, 128, 2048}, {38400, 128, 3072}, {1200, 256, 511},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(S_OK, port_->SetSettings(c.baud, 8, c.stop, 16, c.handshake)) << c.baud;
    // Zeroed for each case, so a value left over from the last round cannot pass for an answer.
    long baud = 0, data = 0, stop = 0, parity = 0, handshake = 0;
    ASSERT_EQ(S_OK, port_->GetSettings(&baud, &data, &stop, &parity, &handshake));
    EXPECT_EQ(c.baud, baud);
    EXPECT_EQ(8, data) << c.baud;
    EXPECT_EQ(c.stop, stop) << c.baud;
    EXPECT_EQ(16, parity) << c.baud;
    EXPECT_EQ(c.handshake, handshake) << c.baud;
  }
  long value = 0;
  // One null pointer among the five is enough to refuse the call.
  EXPECT_EQ(E_POINTER, port_->GetSettings(&value, &value, nullptr, &value, &value));
}

// A rate that is refused, or that the line cannot run, leaves every setting as it was.
TEST_F(SerialPairTest, ARateTheLineCannotTakeChangesNothing) {
  // The starting values differ from those tried below, stop 256 against 128 and handshake 1024
  // against 511, so a change applied in part would show.
  ASSERT_EQ(S_OK, port_->SetSettings(9600, 8, 256, 16, 1024));
  struct Case {
    long baud;
    // Rates of zero or less are refused as arguments; 123457 is a valid number that fails when it
    // is applied to the line.
    HRESULT result;
  } cases[] = {{-1, E_INVALIDARG}, {0, E_INVALIDARG}, {-9600, E_INVALIDARG}, {123457, E_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    EXPECT_EQ(c.result, port_->SetSettings(c.baud, 8, 128, 16, 511));
    long baud = 0, data = 0, stop = 0, parity = 0, handshake = 0;
    ASSERT_EQ(S_OK, port_->GetSettings(&baud, &data, &stop, &parity, &handshake));
    EXPECT_EQ(9600, baud);
    EXPECT_EQ(256, stop);
    EXPECT_EQ(1024, handshake);
  }
}

TEST_F(SerialPairTest, QueuesAndLinesAnswer) {
  long size = -1;
  EXPECT_EQ(S_OK, port_->GetOutputLen(&size));
  EXPECT_EQ(0, size);
  EXPECT_EQ(S_OK, port_->GetInputBufferSize(&size));
  EXPECT_GE(size, 0);
  EXPECT_EQ(E_INVALIDARG, port_->SetInputBufferSize(0));
  EXPECT_EQ(S_OK, port_->SetInputBufferSize(4096));
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(S_OK, port_->GetBreak(&flag));
  EXPECT_EQ(VARIANT_FALSE, flag);
  // The state of these lines depends on the other side, so just the success of the calls is
  // checked.
  EXPECT_EQ(S_OK, port_->GetCTSHolding(&flag));
  EXPECT_EQ(S_OK, port_->GetDSRHolding(&flag));
  device_write("discard me");
  // All ten bytes must have arrived before the clear, or late ones would be counted after it.
  const DWORD start = GetTickCount();
  while (input_len() < 10 && GetTickCount() - start < 3000) Sleep(10);
  EXPECT_EQ(S_OK, port_->ClearInputBuffer());
  EXPECT_EQ(0, input_len()) << "cleared input is gone";
  EXPECT_EQ(S_OK, port_->ClearOutputBuffer());
}

TEST_F(SerialPairTest, AnOpenPortIsInUseUntilReleased) {
  Ref<ISerialPort> again;
  EXPECT_EQ(kInUse, open(name_, &again));
  EXPECT_EQ(kInUse, open(L"\\\\.\\" + name_, &again)) << "the same port by its device name";
  EXPECT_FALSE(again);
  // Drops the test's reference to the port; opening the same name again can succeed only if that
  // closed the handle.
  port_.reset();
  EXPECT_EQ(S_OK, open(name_, &again)) << "the released port's handle was closed";
}

}  // namespace

// Last of the pair's tests: it ends the relay, as when a port goes away while it is open.
TEST_F(SerialPairTest, APortThatGoesAwayFailsItsCalls) {
  char cut[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("KZ_SERIAL_CUT", cut, sizeof cut)) GTEST_SKIP() << "the relay cannot be ended here";
  PortEvents& sink = sinks_.emplace_back();
  Ref<IConnectionPointContainer> container;
  ASSERT_EQ(S_OK, port_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID__ISerialEvents_dispatch, point.put()));
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, point->Advise(&sink, &cookie));
  // The file's appearance is the signal that ends the relay, so it is created and closed at once
  // with nothing written.
  CloseHandle(CreateFileA(cut, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  // Gives the relay time to end before the loop runs; the 350 ms after it cover about three ticks.
  Sleep(500);
  pump_for(350);
  EXPECT_TRUE(sink.events.empty()) << "the poll reports nothing for a port whose query fails";
  // A known fill, so the comparison after Read shows that the failed transfer left the buffer
  // untouched.
  std::string bytes(8, 'v');
  EXPECT_EQ(E_FAIL, port_->Write(address_of(bytes), 8));
  EXPECT_EQ(S_FALSE, port_->Read(address_of(bytes), 8)) << "nothing moved";
  EXPECT_EQ(std::string(8, 'v'), bytes);
  // Starts at -1, so the 0 expected below proves that the failing call still writes its result.
  long n = -1;
  EXPECT_EQ(E_FAIL, port_->GetInputLen(&n));
  EXPECT_EQ(0, n);
  EXPECT_EQ(E_FAIL, port_->SetSettings(9600, 8, 128, 16, 511));
  // Five ones would add up to 5 if GetSettings left them alone.
  long b = 1, d = 1, st = 1, p = 1, h = 1;
  EXPECT_EQ(E_FAIL, port_->GetSettings(&b, &d, &st, &p, &h));
  EXPECT_EQ(0, b + d + st + p + h) << "results are cleared on failure";
}
