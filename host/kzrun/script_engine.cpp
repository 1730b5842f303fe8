#include "host/kzrun/script_engine.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <vector>

#include "host/kzrun/language_words.h"
#include "module/com_object.h"

namespace kzrun {

namespace {

// A trial call of these would show a dialog, make an object, run code or change the locale.
const wchar_t* const kNeverTried[] = {L"CreateObject", L"GetObject",     L"LoadPicture", L"MsgBox",
                                      L"InputBox",     L"Eval",          L"Execute",     L"ExecuteGlobal",
                                      L"GetRef",       L"SetLocale"};

constexpr long kWrongArgumentCount = 450;
constexpr long kNotSupported = 445;
constexpr unsigned kMostArguments = 3;  // every function of the language takes at most three at least
// A value of each kind for the first argument; the others are numbers.
const wchar_t* const kFirstArguments[] = {L"1", L"\"1\"", L"Array(1, 2)", L"Now"};

class TrialSite : public IActiveScriptSite {
 public:
  static constexpr kz::InterfaceEntry<TrialSite> kInterfaces[] = {
      {IID_IUnknown, kz::as<TrialSite, IActiveScriptSite>},
      {__uuidof(IActiveScriptSite), kz::as<TrialSite, IActiveScriptSite>}};
  virtual ~TrialSite() = default;

  STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemInfo(LPCOLESTR, DWORD, IUnknown** item, ITypeInfo** info) override {
    if (item) *item = nullptr;
    if (info) *info = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
  }
  STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
  STDMETHODIMP OnScriptError(IActiveScriptError*) override { return S_OK; }
  STDMETHODIMP OnEnterScript() override { return S_OK; }
  STDMETHODIMP OnLeaveScript() override { return S_OK; }
};

// Calls of function with no argument, then with one, two and three, the first of each
// kind, each adding its error number (0 for none) to kzAnswers.
std::wstring trial_script(const std::wstring& function) {
  std::wstring text = L"On Error Resume Next\r\nkzAnswers = \"\"\r\n";
  for (unsigned count = 0; count <= kMostArguments; ++count) {
    for (const wchar_t* first : kFirstArguments) {
      std::wstring arguments;
      for (unsigned n = 0; n < count; ++n) arguments += n == 0 ? first : L", 1";
      text += L"Err.Clear : kzValue = " + function + L"(" + arguments +
              L") : kzAnswers = kzAnswers & Err.Number & \" \"\r\n";
      if (count == 0) break;
    }
  }
  return text;
}

// The error numbers of the trial calls, in the order tried; empty when they did not run.
std::vector<long> trial_answers(const std::wstring& function) {
  kz::Ref<IActiveScript> engine;
  kz::Ref<IActiveScriptParse> parser;
  kz::Ref<IActiveScriptSite> site = kz::make_as<IActiveScriptSite, TrialSite>();
  if (!site || FAILED(create_script_engine(engine.put())) ||
      FAILED(engine->QueryInterface(__uuidof(IActiveScriptParse), parser.put_void()))) {
    return {};
  }
  std::vector<long> answers;
  kz::Ref<IDispatch> global;
  if (SUCCEEDED(engine->SetScriptSite(site.get())) && SUCCEEDED(parser->InitNew()) &&
      SUCCEEDED(parser->ParseScriptText(trial_script(function).c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr,
                                        nullptr)) &&
      SUCCEEDED(engine->SetScriptState(SCRIPTSTATE_STARTED)) &&
      SUCCEEDED(engine->GetScriptDispatch(nullptr, global.put()))) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"kzAnswers")};
    DISPPARAMS none{};
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(global->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) &&
        SUCCEEDED(global->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                                 nullptr)) &&
        value.vt == VT_BSTR) {
      std::wistringstream numbers(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)));
      for (long number = 0; numbers >> number;) answers.push_back(number);
    }
    VariantClear(&value);
  }
  global.reset();
  engine->Close();
  return answers;
}

bool not_supported(long number) { return number == kNotSupported || number == static_cast<long>(E_NOTIMPL); }

}  // namespace

HRESULT create_script_engine(IActiveScript** engine) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"VBScript", &clsid);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript),
                          reinterpret_cast<void**>(engine));
}

bool engine_lacks(const std::wstring& function) {
  if (!language_function(function)) return false;
  for (const wchar_t* effect : kNeverTried) {
    if (same_name(function, effect)) return false;
  }
  std::vector<long> answers = trial_answers(function);
  // The fewest arguments the function takes decide: it is lacking when each call with
  // that many was refused as not supported, whatever the kind of value.
  auto wrong_count = [](long number) { return number == kWrongArgumentCount; };
  auto refused = [](long number) { return number == kWrongArgumentCount || not_supported(number); };
  auto group = answers.begin();
  for (unsigned count = 0; count <= kMostArguments; ++count) {
    size_t calls = count == 0 ? 1 : std::size(kFirstArguments);
    if (static_cast<size_t>(answers.end() - group) < calls) return false;
    if (!std::all_of(group, group + calls, wrong_count)) return std::all_of(group, group + calls, refused);
    group += calls;
  }
  return false;
}

}  // namespace kzrun
