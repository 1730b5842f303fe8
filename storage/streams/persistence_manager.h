/*
 * Declares the automation object that turns an address and a size into an IBasicStream.
 */
#pragma once
// Makes buffer streams over the caller's memory; one per module.
#include <windows.h>

#include "kzcore.h"
#include "module/object.h"

namespace kz {

class CPersistenceManager : public ObjectBase,
                            public Dispatch<IPersistenceManager>,
                            public ErrorSupport<IPersistenceManager> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::PersistenceManager;
  static constexpr InterfaceEntry<CPersistenceManager> kInterfaces[] = {
      {IID_IUnknown, as<CPersistenceManager, IPersistenceManager>},
      {IID_IDispatch, as<CPersistenceManager, IPersistenceManager>},
      {IID_IPersistenceManager, as<CPersistenceManager, IPersistenceManager>},
      {IID_ISupportErrorInfo, as<CPersistenceManager, ISupportErrorInfo>},
  };

  explicit CPersistenceManager(Module* module) : ObjectBase(module) {}

  // inBuf is an address held in a long, and Size counts bytes and must not be negative. Any
  // nonzero ReadOnly asks for read-only access. On failure after the pointer check, the result has
  // already been set to null.
  STDMETHODIMP CreateStreamFromBuffer(long inBuf, long Size, VARIANT_BOOL ReadOnly, IBasicStream** result) override;
};

}  // namespace kz
