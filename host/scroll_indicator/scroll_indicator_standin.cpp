/*
 * Serves two COM classes from within the test process. Registration hands COM one static factory
 * per class, and each creation queries the single object inside that factory, so all callers share
 * it. The objects hold no values themselves: reads and writes go to the one IndicatorState, which
 * a test can inspect or preset through indicator_state(). COM must be initialized on the thread
 * before an IndicatorRegistration is made, and the classes stay registered while that object
 * lives.
 */
#include "host/scroll_indicator/scroll_indicator_standin.h"

#include "module/com_object.h"

namespace kzhost {

namespace {

// The objects live as long as the process: their counts do not free them.
template <class Self, class Interface>
struct Answers : public Interface {
  // Self must be the class that Object wraps, since query_table accepts only entries typed for it.
  static constexpr kz::InterfaceEntry<Self> kInterfaces[] = {{IID_IUnknown, kz::as<Self, Interface>},
                                                             {__uuidof(Interface), kz::as<Self, Interface>}};
};

class Indicator : public Answers<Indicator, kz::IScrollIndicator> {
 public:
  // A null pointer yields E_POINTER; otherwise the comma expression stores first and then gives
  // S_OK.
  STDMETHODIMP get_Shown(BYTE* v) override { return v ? (*v = indicator_state().shown, S_OK) : E_POINTER; }
  STDMETHODIMP put_Shown(BYTE v) override { return indicator_state().shown = v, S_OK; }
  STDMETHODIMP get_Minimum(short* v) override { return v ? (*v = indicator_state().minimum, S_OK) : E_POINTER; }
  STDMETHODIMP put_Minimum(short v) override { return indicator_state().minimum = v, S_OK; }
  STDMETHODIMP get_Maximum(short* v) override { return v ? (*v = indicator_state().maximum, S_OK) : E_POINTER; }
  STDMETHODIMP put_Maximum(short v) override { return indicator_state().maximum = v, S_OK; }
  STDMETHODIMP get_Position(short* v) override { return v ? (*v = indicator_state().position, S_OK) : E_POINTER; }
  STDMETHODIMP put_Position(short v) override { return indicator_state().position = v, S_OK; }
};

class EditMode : public Answers<EditMode, kz::IEditMode> {
 public:
  STDMETHODIMP get_Mode(long* v) override { return v ? (*v = indicator_state().mode, S_OK) : E_POINTER; }
  STDMETHODIMP put_Mode(long v) override { return indicator_state().mode = v, S_OK; }
};

template <class Made>
class Factory : public Answers<Factory<Made>, IClassFactory> {
 public:
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // QueryInterface adds the caller's reference to the shared object; nothing is allocated.
    return object_.QueryInterface(iid, out);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  // ByScope matters here: the last Release must not delete a member of the factory.
  kz::Object<Made, kz::Freed::ByScope> object_;
};

kz::Object<Factory<Indicator>, kz::Freed::ByScope> indicator_factory;
kz::Object<Factory<EditMode>, kz::Freed::ByScope> mode_factory;

}  // namespace

IndicatorState& indicator_state() {
  static IndicatorState state;
  return state;
}

IndicatorRegistration::IndicatorRegistration() {
  status_ = CoRegisterClassObject(kz::kScrollIndicatorClass, &indicator_factory, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &indicator_cookie_);
  // status_ keeps the first failure. If only the second call fails, the first cookie remains for
  // the destructor to revoke.
  if (SUCCEEDED(status_)) {
    status_ = CoRegisterClassObject(kz::kEditModeClass, &mode_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &mode_cookie_);
  }
}

IndicatorRegistration::~IndicatorRegistration() {
  if (mode_cookie_) CoRevokeClassObject(mode_cookie_);
  if (indicator_cookie_) CoRevokeClassObject(indicator_cookie_);
}

}  // namespace kzhost
