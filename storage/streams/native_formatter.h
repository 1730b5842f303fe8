/*
 * Declares a COM object that serves two dispatch interfaces: IStreamFormatter takes and hands out
 * the basic stream, and ITypedStream moves values. Both sides share the one stream_ field. Private
 * templates give the typed methods a common route to streams::TypedStreamFormat, which works in
 * plain C++ types where these signatures use automation types.
 */
#pragma once
// Reads and writes typed values and tables on the basic stream it is given.
#include <windows.h>

#include "kzcore.h"
#include "module/object.h"
#include "module/ref.h"
#include "storage/streams/typed_stream_format.h"

namespace kz {

class CNativeFormatter : public ObjectBase,
                         public Dispatch<IStreamFormatter>,
                         public Dispatch<ITypedStream>,
                         public ErrorSupport<IStreamFormatter> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // Both dispatch bases lead to IUnknown and IDispatch, so each of those IDs has to name one path,
  // here IStreamFormatter. COM identity requires that IID_IUnknown gives the same pointer every
  // time.
  static constexpr InterfaceEntry<CNativeFormatter> kInterfaces[] = {
      {IID_IUnknown, as<CNativeFormatter, IStreamFormatter>},
      {IID_IDispatch, as<CNativeFormatter, IStreamFormatter>},
      {IID_IStreamFormatter, as<CNativeFormatter, IStreamFormatter>},
      {IID_ITypedStream, as<CNativeFormatter, ITypedStream>},
      {IID_ISupportErrorInfo, as<CNativeFormatter, ISupportErrorInfo>},
  };

  explicit CNativeFormatter(Module* module) : ObjectBase(module) {}

  // IStreamFormatter
  STDMETHODIMP get_basicStream(IBasicStream** result) override;
  STDMETHODIMP putref_basicStream(IBasicStream* stream) override;
  STDMETHODIMP get_TypedStream(ITypedStream** result) override;

  // ITypedStream
  STDMETHODIMP ReadBoolean(VARIANT_BOOL* result) override;
  STDMETHODIMP WriteBoolean(VARIANT_BOOL value) override;
  STDMETHODIMP ReadByte(BYTE* result) override;
  STDMETHODIMP WriteByte(BYTE value) override;
  STDMETHODIMP ReadInteger(short* result) override;
  STDMETHODIMP WriteInteger(short value) override;
  STDMETHODIMP ReadLong(long* result) override;
  STDMETHODIMP WriteLong(long value) override;
  STDMETHODIMP ReadString(BSTR* result) override;
  STDMETHODIMP WriteString(BSTR value) override;
  STDMETHODIMP ReadDateTime(DATE* result) override;
  STDMETHODIMP WriteDateTime(DATE value) override;
  STDMETHODIMP ReadSingle(float* result) override;
  STDMETHODIMP WriteSingle(float value) override;
  STDMETHODIMP ReadDouble(double* result) override;
  STDMETHODIMP WriteDouble(double value) override;
  STDMETHODIMP ReadCurrency(CURRENCY* result) override;
  STDMETHODIMP WriteCurrency(CURRENCY value) override;
  // The item array and the two base addresses arrive as 32-bit longs, not as pointers.
  STDMETHODIMP ReadTable(long pvTableItems, long numTableItems, long pvClass, long pvStack, long version) override;
  STDMETHODIMP WriteTable(long pvTableItems, long numTableItems, long pvClass, long pvStack, long version) override;

 private:
  template <class Operation>
  HRESULT with_format(Operation operation);
  // Out is the automation type and Value the engine's. They are separate parameters because they
  // can differ: a VARIANT_BOOL has 16 bits, while read_boolean fills an 8-bit flag.
  template <class Out, class Value>
  HRESULT read_value(Out* result, streams::Status (streams::TypedStreamFormat::*read)(Value&));
  template <class Operation>
  HRESULT with_table(long pvTableItems, long numTableItems, long pvClass, long pvStack, Operation operation);

  Ref<IBasicStream> stream_;
};

}  // namespace kz
