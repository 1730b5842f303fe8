#pragma once
// The Host object that scripts see: memory blocks for the module's methods that take
// addresses, with byte and text access checked against the blocks it handed out,
// pointer and key input for the current frame, and its pictures taken and compared.
#include "module/object.h"
#include "host/kzrun/described_failure.h"
#include "host/kzrun/frame_input.h"
#include "host/kzrun/object_catalog.h"
#include "host/kzrun/script_blocks.h"
#include "kzrun.h"

namespace kzrun {

class HostObject : public kz::Dispatch<IHost>, private DescribedFailure {
 public:
  static constexpr kz::InterfaceEntry<HostObject> kInterfaces[] = {{IID_IUnknown, kz::as<HostObject, IHost>},
                                                                   {IID_IDispatch, kz::as<HostObject, IHost>},
                                                                   {IID_IHost, kz::as<HostObject, IHost>}};

  HostObject(ScriptBlocks& blocks, ObjectCatalog& catalog)
      : DescribedFailure(L"Host"), blocks_(blocks), catalog_(catalog), input_(catalog) {}

  STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override;

  STDMETHODIMP AllocBlock(long size, long* address) override;
  STDMETHODIMP FreeBlock(long address) override;
  STDMETHODIMP get_Byte(long address, long offset, BYTE* value) override;
  STDMETHODIMP put_Byte(long address, long offset, BYTE value) override;
  STDMETHODIMP Text(long address, long offset, long length, BSTR* text) override;
  STDMETHODIMP SetText(long address, long offset, BSTR text, long* bytes) override;
  STDMETHODIMP PointerDown(long x, long y) override;
  STDMETHODIMP PointerMove(long x, long y) override;
  STDMETHODIMP PointerUp(long x, long y) override;
  STDMETHODIMP KeyDown(long keyCode) override;
  STDMETHODIMP KeyUp(long keyCode) override;
  STDMETHODIMP PressKey(long keyCode) override;
  STDMETHODIMP TypeText(BSTR text) override;
  STDMETHODIMP Capture(BSTR path) override;
  STDMETHODIMP SamePicture(BSTR first, BSTR second, long tolerance, VARIANT* answer) override;

 private:
  // The input's result, with its reason when it failed.
  HRESULT answer(HRESULT hr, const std::wstring& why);

  ScriptBlocks& blocks_;
  ObjectCatalog& catalog_;
  FrameInput input_;
};

}  // namespace kzrun
