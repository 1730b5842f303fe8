/*
 * Implements the module object a host creates: it makes instances of the classes in the class
 * table, registers them with the host and forwards font work to the module services. Create builds
 * the object with a count of zero, and its successful QueryInterface adds the first reference. The
 * default font, the window factory and the target style are obtained on first request and kept in
 * members for later calls.
 */
#include "module/module.h"

#include <cwchar>
#include <new>

#include "module/class_factory.h"
#include "module/class_table.h"
#include "module/module_services.h"
#include "module/style_variable.h"

namespace kz {

namespace {

constexpr long kDefaultStyle = 100;

long style_from_environment() {
  WCHAR value[4] = {};  // the style is at most three digits
  DWORD length = GetEnvironmentVariableW(kStyleVariable, value, 4);
  // The API returns 0 for a missing or empty variable, the length without terminator when the text
  // fits, and the needed size with terminator when it does not: "150" gives 3 and is parsed,
  // "1000" gives 5 and yields the default.
  if (length == 0 || length >= 4) return kDefaultStyle;
  return static_cast<long>(wcstol(value, nullptr, 10));
}

bool is_deployment_mode(long mode) { return mode == 2 || mode == 4 || mode == 6; }

}  // namespace

const ClassEntry* find_class(REFCLSID clsid) {
  size_t count = 0;
  const ClassEntry* classes = class_table(&count);
  for (size_t i = 0; i < count; ++i) {
    if (IsEqualCLSID(classes[i].clsid, clsid)) return &classes[i];
  }
  return nullptr;
}

HRESULT Module::Create(HostRuntime* host, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!host) return E_POINTER;
  Module* module = new (std::nothrow) Module(host);
  if (!module) return E_OUTOFMEMORY;
  HRESULT hr = host->CreateStringA("", module->empty_.put());
  if (SUCCEEDED(hr)) hr = module->QueryInterface(iid, result);
  // A failed step leaves the count at zero, so no Release would ever free the object; deleting it
  // also gives back the host reference taken by the constructor.
  if (FAILED(hr)) delete module;
  return SUCCEEDED(hr) ? S_OK : hr;
}

Module::Module(HostRuntime* host) : host_(host) { host_->AddRef(); }

// The host is released last, so it is still held while the factory and the host's string go.
Module::~Module() {
  hosted_window_factory_.reset();
  empty_.reset();
  host_->Release();
}

STDMETHODIMP Module::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  // Both base interfaces derive from IUnknown, so one of them must answer for it each time; COM
  // compares that pointer to decide whether two interfaces belong to one object.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IKZModuleSignature)) {
    *result = static_cast<IKZModuleSignature*>(this);
  } else if (IsEqualIID(iid, IID_IKZModule)) {
    *result = static_cast<IKZModule*>(this);
  } else {
    *result = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) Module::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) Module::Release() {
  ULONG refs = --refs_;
  // One remaining reference is reported to the host, whose answer becomes the result. No member is
  // read after this call or after the delete: refs is a local copy.
  if (refs == 1) return host_->ModuleIdle(this);
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP Module::CreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // The library's own id stands for the module itself, so this path makes no new object.
  if (IsEqualGUID(clsid, LIBID_KZCoreLib)) {
    if (outer) return CLASS_E_NOAGGREGATION;
    return QueryInterface(iid, result);
  }
  const ClassEntry* entry = find_class(clsid);
  // An entry may lack a creator: RegisterClasses still registers it, but it cannot be created
  // here.
  if (!entry || !entry->create) return CLASS_E_CLASSNOTAVAILABLE;
  return entry->create(this, outer, iid, result);
}

STDMETHODIMP Module::GetClassObject(REFCLSID clsid, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_CHostedWindow)) return E_NOTIMPL;
  if (!hosted_window_factory_) {
    HRESULT hr = make_queried<ClassFactory>(IID_IUnknown, hosted_window_factory_.put_void(), this, CLSID_CHostedWindow);
    if (FAILED(hr)) return hr;
  }
  return hosted_window_factory_->QueryInterface(iid, result);
}

STDMETHODIMP Module::RegisterClasses() {
  HRESULT hr = host_->RegisterLibrary(this, LIBID_KZCoreLib, kModuleVersion, kModuleName);
  size_t count = 0;
  const ClassEntry* classes = class_table(&count);
  // A failure to register the library skips the loop, and a failing class ends it; that result is
  // returned.
  for (size_t i = 0; i < count && SUCCEEDED(hr); ++i) {
    hr = host_->RegisterClass(this, classes[i].clsid, kModuleVersion, classes[i].name);
  }
  return hr;
}

STDMETHODIMP Module::Shutdown() { return S_OK; }

// Fonts are looked up through the font manager's internal interface (the module's services).
STDMETHODIMP Module::ApplyFontDescription(IUnknown* fontManager, IUnknown* control, HostString** name, long* size,
                                          long* style, long* fontHandle) {
  return module_services().apply_font_description(fontManager, control, name, size, style, fontHandle);
}

STDMETHODIMP Module::ReadFontDescription(IUnknown* fontManager, IUnknown* control, HostString** name, long* size,
                                         long* style, long* fontHandle) {
  return module_services().read_font_description(fontManager, control, name, size, style, fontHandle);
}

STDMETHODIMP_(DWORD) Module::Signature() { return kModuleSignature; }

HRESULT Module::create_object(REFCLSID clsid, REFIID iid, void** result) {
  return host_->CreateInstance(clsid, nullptr, iid, result);
}

HRESULT Module::DefaultFont(long* font) {
  if (!font) return E_POINTER;
  // The value -1 marks a font not made yet; any other value is handed out again without asking the
  // service.
  HRESULT hr = default_font_ == -1 ? module_services().make_default_font(this, &default_font_) : S_OK;
  *font = default_font_;
  return hr;
}

// The factory is one per module and holds the module, so the module keeps no
// reference to it (that would keep both alive for ever): the creation path finds
// the living factory in its slot and makes a new one only when none is alive.
HRESULT Module::ImageFactory(REFIID iid, void** result) {
  return CreateInstance(CLSID_CImageFactory, nullptr, iid, result);
}

// The context cannot change while the application runs, so it is asked once.
long Module::TargetStyle() {
  if (target_style_ == kUnknownStyle) target_style_ = ask_target_style();
  return target_style_;
}

long Module::ask_target_style() {
  Ref<IExecutionContext> context;
  if (FAILED(CoCreateInstance(CLSID_ExecutionContext, nullptr, CLSCTX_INPROC_SERVER, IID_IExecutionContext,
                              context.put_void()))) {
    return kDefaultStyle;
  }
  long style = kDefaultStyle;
  long mode = 0;
  // Modes 2, 4 and 6 ask the execution target. Another mode, such as 3, or a failed GetMode reads
  // the environment variable instead.
  if (SUCCEEDED(context->GetMode(&mode)) && is_deployment_mode(mode)) {
    Ref<IExecutionTarget> target;
    // Without a target the style stays 100; the environment is not consulted on this branch.
    if (SUCCEEDED(context->GetTarget(target.put())) && target) target->GetStyle(&style);
  } else {
    style = style_from_environment();
  }
  return style;
}

}  // namespace kz
