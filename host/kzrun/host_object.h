#pragma once
// The Host object that scripts see: memory blocks for the module's methods that take
// addresses, with byte and text access checked against the blocks it handed out.
#include "host/kzrun/com_object.h"
#include "host/kzrun/script_blocks.h"
#include "kzrun.h"

namespace kzrun {

class HostObject : public kz::Dispatch<IHost> {
 public:
  static constexpr kz::InterfaceEntry<HostObject> kInterfaces[] = {
      {IID_IUnknown, kz::as<HostObject, IHost>},
      {IID_IDispatch, kz::as<HostObject, IHost>},
      {IID_IHost, kz::as<HostObject, IHost>}};

  explicit HostObject(ScriptBlocks& blocks) : blocks_(blocks) {}

  STDMETHODIMP AllocBlock(long size, long* address) override;
  STDMETHODIMP FreeBlock(long address) override;
  STDMETHODIMP get_Byte(long address, long offset, BYTE* value) override;
  STDMETHODIMP put_Byte(long address, long offset, BYTE value) override;
  STDMETHODIMP Text(long address, long offset, long length, BSTR* text) override;
  STDMETHODIMP SetText(long address, long offset, BSTR text, long* bytes) override;

 private:
  ScriptBlocks& blocks_;
};

}  // namespace kzrun
