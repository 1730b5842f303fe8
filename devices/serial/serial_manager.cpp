#include "devices/serial/serial_manager.h"

#include <algorithm>
#include <string>

#include "devices/serial/serial_port.h"
#include "module/code_page_text.h"

namespace kz {

namespace {

HRESULT open_failure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return CSerialManager::kPortNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return CSerialManager::kPortInUse;
    default: return CSerialManager::kPortNotOpened;
  }
}

}  // namespace

CSerialManager::CSerialManager(Module* module) : ObjectBase(module) {
  timer_.start(module, kPollPeriod, on_tick, this);
}

CSerialManager::~CSerialManager() { timer_.stop(); }

void CSerialManager::left(CSerialPort* port) {
  ports_.erase(std::remove(ports_.begin(), ports_.end(), port), ports_.end());
}

void CSerialManager::poll() {
  // Handlers may release ports (or open new ones, which wait for the next tick).
  Ref<ISerialManager> keep = Ref<ISerialManager>::share(this);
  std::vector<Ref<ISerialPort>> ports;
  for (CSerialPort* port : ports_) ports.push_back(Ref<ISerialPort>::share(port));
  for (const Ref<ISerialPort>& port : ports) static_cast<CSerialPort*>(port.get())->poll();
}

STDMETHODIMP CSerialManager::OpenPort(BSTR portName, ISerialPort** port) {
  if (!port) return E_POINTER;
  *port = nullptr;
  std::string name;
  const size_t length = portName ? SysStringLen(portName) : 0;
  if (std::find(portName, portName + length, L'\0') != portName + length ||
      ansi_of_wide(portName, length, name) != TextConversion::Done) {
    return E_FAIL;
  }
  if (name.empty()) return kPortNotFound;
  // The system refuses a second handle to a port; not every system does so for one
  // process, so the module refuses it itself.
  const std::string bare = name.compare(0, 4, "\\\\.\\") == 0 ? name.substr(4) : name;
  for (CSerialPort* open : ports_) {
    if (lstrcmpiA(open->name().c_str(), bare.c_str()) == 0) return kPortInUse;
  }
  UniqueFileHandle handle(
      CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!handle) return open_failure(GetLastError());
  // Only a communications device: a file or pipe of that name is no port.
  DCB control{};
  control.DCBlength = sizeof control;
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;  // a read returns at once with what has arrived
  timeouts.WriteTotalTimeoutMultiplier = 10;
  timeouts.WriteTotalTimeoutConstant = 1000;
  if (GetFileType(handle.get()) != FILE_TYPE_CHAR || !GetCommState(handle.get(), &control) ||
      !SetCommTimeouts(handle.get(), &timeouts)) {
    return kPortNotOpened;
  }
  // The port takes the handle over once it is made; until then the handle stays here.
  return create_object<CSerialPort>(module(), nullptr, IID_ISerialPort, reinterpret_cast<void**>(port), this,
                                    std::move(handle), bare);
}

}  // namespace kz
