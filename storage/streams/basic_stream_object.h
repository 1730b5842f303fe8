#pragma once
// What the module's basic streams share: the object shape of a class whose one
// automation interface is IBasicStream. Each stream class supplies the operations.
#include <windows.h>

#include "kzcore.h"
#include "module/object.h"

namespace kz {

template <class Stream>
class BasicStreamObject : public ObjectBase, public Dispatch<IBasicStream>, public ErrorSupport<IBasicStream> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<Stream> kInterfaces[] = {
      {IID_IUnknown, as<Stream, IBasicStream>},
      {IID_IDispatch, as<Stream, IBasicStream>},
      {IID_IBasicStream, as<Stream, IBasicStream>},
      {IID_ISupportErrorInfo, as<Stream, ISupportErrorInfo>},
  };

 protected:
  explicit BasicStreamObject(Module* module) : ObjectBase(module) {}
};

}  // namespace kz
