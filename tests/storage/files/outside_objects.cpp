#include "tests/storage/files/outside_objects.h"

#include <cwchar>
#include <vector>

#include "storage/files/base_directory.h"

namespace filetest {

namespace {

constexpr DISPID kActiveProject = 1;
constexpr DISPID kFileName = 2;

class FakeExecutionContext : public IExecutionContext {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<FakeExecutionContext, IExecutionContext>;
  explicit FakeExecutionContext(long mode) : mode_(mode) {}
  STDMETHODIMP GetMode(long* mode) override {
    *mode = mode_;
    return S_OK;
  }
  STDMETHODIMP GetTarget(IExecutionTarget** target) override {
    *target = nullptr;
    return E_NOTIMPL;
  }

 private:
  long mode_;
};

class ContextFactory : public IClassFactory {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<ContextFactory, IClassFactory>;
  explicit ContextFactory(long mode) : mode_(mode) {}
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override {
    *result = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return kz::make_queried<FakeExecutionContext>(iid, result, mode_);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  long mode_;
};

// Keeps the longest static text, because the icon of a message box is a static control too.
// Returning TRUE continues the enumeration, and text beyond 1023 characters is cut.
BOOL CALLBACK longest_static_text(HWND child, LPARAM found) {
  WCHAR kind[16] = {};
  GetClassNameW(child, kind, 16);
  if (_wcsicmp(kind, L"Static") != 0) return TRUE;
  WCHAR text[1024] = {};
  GetWindowTextW(child, text, 1024);
  auto* longest = reinterpret_cast<std::wstring*>(found);
  if (wcslen(text) > longest->size()) *longest = text;
  return TRUE;
}

}  // namespace

STDMETHODIMP ProjectEnvironment::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

STDMETHODIMP ProjectEnvironment::GetTypeInfo(UINT, LCID, ITypeInfo** result) {
  *result = nullptr;
  return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP ProjectEnvironment::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count != 1) return DISP_E_UNKNOWNNAME;
  if (_wcsicmp(names[0], L"ActiveVBProject") == 0) {
    ids[0] = kActiveProject;
  } else if (_wcsicmp(names[0], L"FileName") == 0) {
    ids[0] = kFileName;
  } else {
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  return S_OK;
}

STDMETHODIMP ProjectEnvironment::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                        EXCEPINFO*, UINT*) {
  if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
  if (member == kActiveProject) {
    result->vt = VT_DISPATCH;
    result->pdispVal = this;
    AddRef();
    return S_OK;
  }
  if (member == kFileName) {
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocString(project_file_.c_str());
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

PublishedEnvironment::PublishedEnvironment(const std::wstring& value) {
  SetEnvironmentVariableW(kz::kDevelopmentEnvironmentVariable, value.c_str());
}

// A null value deletes the variable; an earlier value is not restored.
PublishedEnvironment::~PublishedEnvironment() { SetEnvironmentVariableW(kz::kDevelopmentEnvironmentVariable, nullptr); }

RegisteredExecutionContext::RegisteredExecutionContext(long mode)
    : factory_(kz::make_as<IClassFactory, ContextFactory>(mode)) {
  if (FAILED(CoRegisterClassObject(CLSID_ExecutionContext, factory_.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                   &cookie_))) {
    cookie_ = 0;
  }
}

RegisteredExecutionContext::~RegisteredExecutionContext() {
  if (cookie_) CoRevokeClassObject(cookie_);
}

// thread_ is declared last, so the title, text, flag and counter are built before watch() starts
// using them.
MessageBoxWatcher::MessageBoxWatcher(std::wstring title) : title_(std::move(title)), thread_([this] { watch(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() { stop(); }

int MessageBoxWatcher::stop() {
  stopping_ = true;
  // A second call, such as the destructor's after the test's own, finds nothing to join and
  // returns the same count.
  if (thread_.joinable()) thread_.join();
  return seen_;
}

void MessageBoxWatcher::watch() {
  while (!stopping_) {
    HWND box = FindWindowW(L"#32770", title_.c_str());
    if (box && IsWindowVisible(box)) {
      std::wstring text;
      EnumChildWindows(box, longest_static_text, reinterpret_cast<LPARAM>(&text));
      text_ = text;
      ++seen_;
      // Posting does not wait for the box's thread. The loop below waits until the window is gone,
      // so that one box is not counted twice.
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      while (IsWindow(box) && !stopping_) Sleep(10);
    }
    Sleep(10);
  }
}

}  // namespace filetest
