#pragma once
// CSerialManager: opens serial ports and polls every open port ten times a second,
// raising PortReadable while bytes wait and PortError when the line reported errors.
#include <windows.h>
#include <vector>

#include "devices/sockets/poll_timer.h"
#include "module/object.h"
#include "module/ref.h"

namespace kz {

class CSerialPort;

class CSerialManager : public ObjectBase, public Dispatch<ISerialManager>, public ErrorSupport<ISerialManager> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::SerialManager;
  static constexpr InterfaceEntry<CSerialManager> kInterfaces[] = {
      {IID_IUnknown, as<CSerialManager, ISerialManager>},
      {IID_IDispatch, as<CSerialManager, ISerialManager>},
      {IID_ISerialManager, as<CSerialManager, ISerialManager>},
      {IID_ISupportErrorInfo, as<CSerialManager, ISupportErrorInfo>},
  };
  static constexpr long kPollPeriod = 100;
  // Opening failures.
  static constexpr HRESULT kPortInUse = static_cast<HRESULT>(0x800402BC);
  static constexpr HRESULT kPortNotFound = static_cast<HRESULT>(0x800402BD);
  static constexpr HRESULT kPortNotOpened = static_cast<HRESULT>(0x800402C0);

  explicit CSerialManager(Module* module);
  ~CSerialManager() override;

  // For the ports, which hold the manager while they live.
  void joined(CSerialPort* port) { ports_.push_back(port); }
  void left(CSerialPort* port);
  // Runs the poll now (the timer does this every kPollPeriod ms).
  void poll();

  // ISerialManager
  STDMETHODIMP OpenPort(BSTR portName, ISerialPort** port) override;

 private:
  static void on_tick(void* self) { static_cast<CSerialManager*>(self)->poll(); }

  std::vector<CSerialPort*> ports_;  // open ports in open order, not held
  PollTimer timer_;
};

}  // namespace kz
