#pragma once
// CSerialPort: one open serial port. Reads return at once with what has arrived;
// writes time out after 10 ms a byte plus a second. Line errors arrive as PortError.
#include <windows.h>
#include <cstdint>
#include <string>

#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/unique.h"

namespace kz {

class CSerialManager;

class CSerialPort : public ObjectBase,
                    public Dispatch<ISerialPort>,
                    public ErrorSupport<ISerialPort>,
                    public ConnectionPoints {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CSerialPort> kInterfaces[] = {
      {IID_IUnknown, as<CSerialPort, ISerialPort>},
      {IID_IDispatch, as<CSerialPort, ISerialPort>},
      {IID_ISerialPort, as<CSerialPort, ISerialPort>},
      {IID_ISupportErrorInfo, as<CSerialPort, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CSerialPort, IConnectionPointContainer>},
  };
  // Takes over handle, an open communications handle.
  CSerialPort(Module* module, CSerialManager* manager, UniqueFileHandle handle, std::string name);
  ~CSerialPort() override;

  // One look at the line for the poll: PortReadable when bytes wait, then PortError.
  void poll();
  const std::string& name() const { return name_; }

  // ISerialPort
  STDMETHODIMP Read(long data, long numBytes) override;
  STDMETHODIMP Write(long data, long numBytes) override;
  STDMETHODIMP ClearInputBuffer() override;
  STDMETHODIMP ClearOutputBuffer() override;
  STDMETHODIMP GetInputLen(long* length) override;
  STDMETHODIMP GetOutputLen(long* length) override;
  STDMETHODIMP GetInputBufferSize(long* size) override;
  STDMETHODIMP SetInputBufferSize(long Size) override;
  STDMETHODIMP GetCTSHolding(VARIANT_BOOL* holding) override;
  STDMETHODIMP GetDSRHolding(VARIANT_BOOL* holding) override;
  STDMETHODIMP GetBreak(VARIANT_BOOL* brk) override;
  STDMETHODIMP SetBreak(VARIANT_BOOL brk) override;
  STDMETHODIMP GetSettings(long* baudrate, long* databits, long* stopbits, long* parity, long* handshaking) override;
  STDMETHODIMP SetSettings(long baudrate, long databits, long stopbits, long parity, long handshaking) override;

 private:
  // The pending error flags (cleared by the query) and the queues.
  bool query(DWORD* errors, COMSTAT* status);
  void raise_errors(DWORD driver_flags);
  HRESULT holding_flag(VARIANT_BOOL* holding, bool cts);
  HRESULT queue_length(long* length, bool input);

  Ref<CSerialManager> manager_;
  UniqueFileHandle handle_;
  std::string name_;  // as opened, without a device prefix, for the in-use check
  ConnectionPoint point_;
};

}  // namespace kz
