/*
 * Runs one open serial line through its handle, asking the driver afresh on each call instead of
 * caching line state. Status calls and the manager's poll share one query, which clears the
 * driver's error flags as it reads them, so whoever queries first must pass the flags on or lose
 * them. Settings travel from the driver's DCB into a LineControl, through the rules, and back. The
 * port joins its manager when made and leaves it when destroyed, holding a reference to it in
 * between.
 */
#include "devices/serial/serial_port.h"

#include "devices/serial/serial_manager.h"
#include "devices/serial/serial_rules.h"
#include "module/automation.h"

namespace kz {

using namespace serial;

// Flags and line values pass between the driver and the rules without translation, so a mismatch
// has to stop the build.
static_assert(kRxOver == CE_RXOVER && kOverrun == CE_OVERRUN && kRxParity == CE_RXPARITY && kFrame == CE_FRAME &&
                  kBreak == CE_BREAK && kTxFull == CE_TXFULL && kPrinterTimeout == CE_PTO && kIoError == CE_IOE &&
                  kDeviceNotSelected == CE_DNS && kOutOfPaper == CE_OOP && kMode == CE_MODE,
              "the rules use the system's error flags");
static_assert(LineControl::kOdd == ODDPARITY && LineControl::kEven == EVENPARITY && LineControl::kTwo == TWOSTOPBITS &&
                  LineControl::kRtsHandshake == RTS_CONTROL_HANDSHAKE && LineControl::kRtsEnable == RTS_CONTROL_ENABLE,
              "the rules use the system's line values");

namespace {

LineControl line_of(const DCB& dcb) {
  LineControl line;
  line.baud_rate = dcb.BaudRate;
  line.byte_size = dcb.ByteSize;
  line.parity = dcb.Parity;
  line.stop_bits = dcb.StopBits;
  line.parity_check = dcb.fParity;
  line.cts_flow = dcb.fOutxCtsFlow;
  line.xon_output = dcb.fOutX;
  line.xon_input = dcb.fInX;
  line.rts = static_cast<uint8_t>(dcb.fRtsControl);
  return line;
}

// Writes only the fields the rules handle; the rest of the DCB keeps what it held, so fill it from
// GetCommState first.
void store_line(const LineControl& line, DCB* dcb) {
  dcb->BaudRate = line.baud_rate;
  dcb->ByteSize = line.byte_size;
  dcb->Parity = line.parity;
  dcb->StopBits = line.stop_bits;
  dcb->fParity = line.parity_check;
  dcb->fOutxCtsFlow = line.cts_flow;
  dcb->fOutX = line.xon_output;
  dcb->fInX = line.xon_input;
  dcb->fRtsControl = line.rts;
}

}  // namespace

CSerialPort::CSerialPort(Module* module, CSerialManager* manager, UniqueFileHandle handle, std::string name)
    : ObjectBase(module),
      manager_(Ref<CSerialManager>::share(manager)),
      handle_(std::move(handle)),
      name_(std::move(name)),
      point_(static_cast<IConnectionPointContainer*>(this), IID_ISerialEvents, DIID__ISerialEvents_dispatch) {
  publish({&point_});
  // Joining comes last, so the manager's list never holds a half-built port.
  manager_->joined(this);
}

// The manager keeps a bare pointer, so the port must leave its list here. RTS is dropped in the
// body because handle_ is still open there; members are destroyed only afterwards.
CSerialPort::~CSerialPort() {
  manager_->left(this);
  EscapeCommFunction(handle_.get(), CLRRTS);
}

// Both outputs are zeroed first, so a failed query leaves no stale values.
bool CSerialPort::query(DWORD* errors, COMSTAT* status) {
  *errors = 0;
  *status = COMSTAT{};
  return ClearCommError(handle_.get(), errors, status) != FALSE;
}

void CSerialPort::raise_errors(DWORD driver_flags) {
  if (const int32_t flags = map_errors(driver_flags)) {
    point_.sinks().fire(KZ_EVENT(ISerialEvents, PortError), static_cast<ISerialPort*>(this), static_cast<long>(flags));
  }
}

// PortReadable follows the queue's level, not new arrivals: 5 bytes left unread raise it again on
// every poll. The error flags are already in a local by then, so a query made by a handler cannot
// take them away.
void CSerialPort::poll() {
  DWORD errors;
  COMSTAT status;
  if (!query(&errors, &status)) return;  // a port that went away reports nothing
  if (status.cbInQue > 0) point_.sinks().fire(KZ_EVENT(ISerialEvents, PortReadable), static_cast<ISerialPort*>(this));
  raise_errors(errors);
}

// The buffer's address arrives as a number. A count of zero succeeds before the address is looked
// at, so a null address is accepted then.
STDMETHODIMP CSerialPort::Read(long data, long numBytes) {
  if (numBytes < 0) return E_INVALIDARG;
  if (numBytes == 0) return S_OK;
  if (!data) return E_POINTER;
  DWORD done = 0;
  if (!ReadFile(handle_.get(), reinterpret_cast<void*>(static_cast<INT_PTR>(data)), static_cast<DWORD>(numBytes), &done,
                nullptr)) {
    return E_FAIL;
  }
  // With the manager's timeouts a read does not wait to fill the buffer: asking for 10 bytes when
  // 4 have arrived stores 4 and answers S_FALSE. The count itself is not returned.
  return done < static_cast<DWORD>(numBytes) ? S_FALSE : S_OK;
}

STDMETHODIMP CSerialPort::Write(long data, long numBytes) {
  if (numBytes < 0) return E_INVALIDARG;
  if (numBytes == 0) return S_OK;
  if (!data) return E_POINTER;
  DWORD done = 0;
  if (!WriteFile(handle_.get(), reinterpret_cast<const void*>(static_cast<INT_PTR>(data)), static_cast<DWORD>(numBytes),
                 &done, nullptr)) {
    return E_FAIL;
  }
  // A write that times out still succeeds in WriteFile with a short count, hence S_FALSE. 100
  // bytes get 100 * 10 + 1000 = 2000 ms.
  return done < static_cast<DWORD>(numBytes) ? S_FALSE : S_OK;
}

STDMETHODIMP CSerialPort::ClearInputBuffer() { return PurgeComm(handle_.get(), PURGE_RXCLEAR) ? S_OK : E_FAIL; }

STDMETHODIMP CSerialPort::ClearOutputBuffer() { return PurgeComm(handle_.get(), PURGE_TXCLEAR) ? S_OK : E_FAIL; }

STDMETHODIMP CSerialPort::GetInputLen(long* length) { return queue_length(length, true); }

STDMETHODIMP CSerialPort::GetOutputLen(long* length) { return queue_length(length, false); }

HRESULT CSerialPort::queue_length(long* length, bool input) {
  if (!length) return E_POINTER;
  *length = 0;
  DWORD errors;
  COMSTAT status;
  if (!query(&errors, &status)) return E_FAIL;
  // The query has just cleared these flags, so the next poll would not see them.
  raise_errors(errors);
  *length = static_cast<long>(input ? status.cbInQue : status.cbOutQue);
  return S_OK;
}

STDMETHODIMP CSerialPort::GetInputBufferSize(long* size) {
  if (!size) return E_POINTER;
  *size = 0;
  COMMPROP properties{};
  if (!GetCommProperties(handle_.get(), &properties)) return E_FAIL;
  *size = static_cast<long>(properties.dwCurrentRxQueue);
  return S_OK;
}

// A size at or above the driver's maximum succeeds without changing the queue: with a maximum of
// 4096, 8192 is left alone while 1024 is set.
STDMETHODIMP CSerialPort::SetInputBufferSize(long Size) {
  if (Size <= 0) return E_INVALIDARG;
  COMMPROP properties{};
  if (!GetCommProperties(handle_.get(), &properties)) return E_FAIL;
  // A maximum of 0 means the driver sets none.
  if (properties.dwMaxRxQueue != 0 && static_cast<DWORD>(Size) >= properties.dwMaxRxQueue) return S_OK;
  // SetupComm takes both sizes, so the output queue's current one is passed back.
  return SetupComm(handle_.get(), static_cast<DWORD>(Size), properties.dwCurrentTxQueue) ? S_OK : E_FAIL;
}

STDMETHODIMP CSerialPort::GetCTSHolding(VARIANT_BOOL* holding) { return holding_flag(holding, true); }

STDMETHODIMP CSerialPort::GetDSRHolding(VARIANT_BOOL* holding) { return holding_flag(holding, false); }

// These flags tell that output is waiting for the signal, not what level the signal has.
HRESULT CSerialPort::holding_flag(VARIANT_BOOL* holding, bool cts) {
  if (!holding) return E_POINTER;
  *holding = VARIANT_FALSE;
  DWORD errors;
  COMSTAT status;
  if (!query(&errors, &status)) return E_FAIL;  // the flags are cleared, not reported
  return bool_out(holding, cts ? status.fCtsHold : status.fDsrHold);
}

STDMETHODIMP CSerialPort::GetBreak(VARIANT_BOOL* brk) {
  if (!brk) return E_POINTER;
  *brk = VARIANT_FALSE;
  DWORD errors;
  COMSTAT status;
  if (!query(&errors, &status)) return E_FAIL;
  // The break goes out through the result, so it is left out of the event. Reading clears it: a
  // second call answers false unless another break came in between.
  raise_errors(errors & ~static_cast<DWORD>(CE_BREAK));
  return bool_out(brk, (errors & CE_BREAK) != 0);
}

STDMETHODIMP CSerialPort::SetBreak(VARIANT_BOOL brk) {
  return (brk ? SetCommBreak(handle_.get()) : ClearCommBreak(handle_.get())) ? S_OK : E_FAIL;
}

STDMETHODIMP CSerialPort::GetSettings(long* baudrate, long* databits, long* stopbits, long* parity, long* handshaking) {
  // All five pointers are checked before any is written.
  for (long* out : {baudrate, databits, stopbits, parity, handshaking}) {
    if (!out) return E_POINTER;
  }
  *baudrate = *databits = *stopbits = *parity = *handshaking = 0;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle_.get(), &dcb)) return E_FAIL;
  const Settings settings = read_settings(line_of(dcb));
  *baudrate = settings.baud_rate;
  *databits = settings.data_bits;
  *stopbits = settings.stop_bits;
  *parity = settings.parity;
  *handshaking = settings.handshake;
  return S_OK;
}

STDMETHODIMP CSerialPort::SetSettings(long baudrate, long databits, long stopbits, long parity, long handshaking) {
  if (baudrate <= 0) return E_INVALIDARG;
  DCB before{};
  before.DCBlength = sizeof before;
  if (!GetCommState(handle_.get(), &before)) return E_FAIL;
  // Starting from the current state keeps the fields the rules do not cover, while before stays
  // untouched for the way back.
  DCB dcb = before;
  LineControl line = line_of(dcb);
  apply_settings(
      line, Settings{static_cast<int32_t>(baudrate), static_cast<int32_t>(databits), static_cast<int32_t>(stopbits),
                     static_cast<int32_t>(parity), static_cast<int32_t>(handshaking)});
  store_line(line, &dcb);
  if (!SetCommState(handle_.get(), &dcb)) return E_FAIL;
  // A driver may take a rate it cannot run and run another one instead (Wine: 38400): the
  // line keeps its old settings, and the caller learns that the rate was not taken.
  DCB now{};
  now.DCBlength = sizeof now;
  // If 250000 was asked for and 38400 is read back, the old state is restored and the call fails;
  // a failed read-back ends the same way.
  if (GetCommState(handle_.get(), &now) && now.BaudRate == dcb.BaudRate) return S_OK;
  SetCommState(handle_.get(), &before);
  return E_FAIL;
}

}  // namespace kz
