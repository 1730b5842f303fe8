#pragma once
// Factories of streams over Win32 file handles and over other objects' OLE streams.
#include <windows.h>

#include "kzcore.h"
#include "module/object.h"

namespace kz {

class CWin32Persistence : public ObjectBase, public IWin32Persistence {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CWin32Persistence> kInterfaces[] = {
      {IID_IUnknown, as<CWin32Persistence, IWin32Persistence>},
      {IID_IWin32Persistence, as<CWin32Persistence, IWin32Persistence>},
  };

  explicit CWin32Persistence(Module* module) : ObjectBase(module) {}

  STDMETHODIMP CreateAdaptorStream(IUnknown* object, BYTE flag, IBasicStream** result) override;
  STDMETHODIMP CreateFileStream(long file, IBasicStream** result) override;
};

}  // namespace kz
