// Event delivery: internal listeners through the plain interface, application
// sinks through Invoke with the type library's member ids, and the snapshot rule.
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "module/event_sinks.h"
#include "tests/test_host.h"

namespace {

std::vector<std::string> g_log;

// An application sink: records member ids and may act during the call.
class DispatchSink : public IDispatch {
 public:
  explicit DispatchSink(std::string name) : name_(std::move(name)) {}
  std::function<void(DISPPARAMS*)> on_invoke;
  ULONG refs = 1;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    g_log.push_back(name_ + ":" + std::to_string(id));
    if (on_invoke) on_invoke(params);
    return S_OK;
  }

 private:
  std::string name_;
};

// A listener inside the module: the plain interface.
class PlainSink : public ISystemEvents2 {
 public:
  ULONG refs = 1;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISystemEvents) || IsEqualIID(iid, IID_ISystemEvents2)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP AppMinimized() override { g_log.push_back("plain:minimized"); return S_OK; }
  STDMETHODIMP AppMaximized() override { g_log.push_back("plain:maximized"); return S_OK; }
  STDMETHODIMP AppBackground() override { g_log.push_back("plain:background"); return S_OK; }
};

class EventSinksTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  kz::EventSinks system_{IID_ISystemEvents2, DIID__ISystemEvents_dispatch};
};

TEST_F(EventSinksTest, EachSinkGetsTheEventInConnectionOrder) {
  DispatchSink first("first");
  PlainSink plain;
  DWORD a = 0, b = 0;
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&first, &a));
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&plain, &b));
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  system_.fire(L"AppBackground", &ISystemEvents2::AppBackground);
  system_.fire(L"AppMinimized", &ISystemEvents::AppMinimized);
  EXPECT_EQ(g_log, (std::vector<std::string>{"first:3", "plain:background", "first:1", "plain:minimized"}));
  EXPECT_HRESULT_SUCCEEDED(system_.unadvise(a));
  EXPECT_HRESULT_SUCCEEDED(system_.unadvise(b));
  EXPECT_EQ(first.refs, 1u);
  EXPECT_EQ(plain.refs, 1u);
}

TEST_F(EventSinksTest, CookiesAreCheckedOnTheWayIn) {
  DispatchSink sink("s");
  DWORD cookie = 0;
  EXPECT_EQ(system_.advise(nullptr, &cookie), E_POINTER);
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&sink, &cookie));
  EXPECT_EQ(system_.unadvise(0), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(system_.unadvise(cookie + 1), CONNECT_E_NOCONNECTION);
  EXPECT_HRESULT_SUCCEEDED(system_.unadvise(cookie));
  EXPECT_EQ(system_.unadvise(cookie), CONNECT_E_NOCONNECTION);
}

TEST_F(EventSinksTest, ChangesDuringADispatchTakeEffectWithTheNextOne) {
  DispatchSink leaver("leaver"), stayer("stayer"), late("late");
  DWORD leaverCookie = 0, stayerCookie = 0, lateCookie = 0;
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&leaver, &leaverCookie));
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&stayer, &stayerCookie));
  bool nested = false;
  leaver.on_invoke = [&](DISPPARAMS*) {
    if (nested) return;
    nested = true;
    // Leaves and lets a newcomer in, then fires again from inside the dispatch.
    EXPECT_HRESULT_SUCCEEDED(system_.unadvise(leaverCookie));
    EXPECT_HRESULT_SUCCEEDED(system_.advise(&late, &lateCookie));
    system_.fire(L"AppMaximized", &ISystemEvents::AppMaximized);
  };
  system_.fire(L"AppBackground", &ISystemEvents2::AppBackground);
  EXPECT_EQ(g_log, (std::vector<std::string>{"leaver:3", "leaver:2", "stayer:2", "stayer:3"}))
      << "the snapshot of the outermost dispatch serves the nested one too";
  EXPECT_EQ(leaver.refs, 1u) << "the snapshot let go of the sink that left";

  g_log.clear();
  system_.fire(L"AppBackground", &ISystemEvents2::AppBackground);
  EXPECT_EQ(g_log, (std::vector<std::string>{"stayer:3", "late:3"}));
}

TEST_F(EventSinksTest, ByReferenceArgumentsCarryTheSinksAnswerBack) {
  kz::EventSinks window(IID_IWindowEvents, DIID__IWindowEvents_dispatch);
  DispatchSink sink("sink");
  DWORD cookie = 0;
  ASSERT_HRESULT_SUCCEEDED(window.advise(&sink, &cookie));
  VARTYPE keyType = VT_EMPTY, stateType = VT_EMPTY;
  sink.on_invoke = [&](DISPPARAMS* params) {
    ASSERT_EQ(params->cArgs, 3u);
    stateType = params->rgvarg[0].vt;
    keyType = params->rgvarg[1].vt;
    *params->rgvarg[1].plVal = 0;  // the sink swallows the key
  };
  long key = VK_RETURN;
  window.fire(L"KeyDown", &IWindowEvents::KeyDown, static_cast<IWindow*>(nullptr), &key, 2L);
  EXPECT_EQ(keyType, VT_BYREF | VT_I4);
  EXPECT_EQ(stateType, VT_I4);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"sink:14"}));
}

}  // namespace
