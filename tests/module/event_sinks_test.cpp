// Event delivery: internal listeners through the plain interface, application
// sinks through Invoke with the type library's member ids, and the snapshot rule.
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "module/com_object.h"
#include "module/event_sinks.h"
#include "module/interface_description.h"
#include "module/type_info.h"
#include "tests/application_sink.h"
#include "tests/test_host.h"

namespace {

// Shared by both kinds of sink, so that one comparison checks the order of calls between them as
// well. Application sinks write "name:member id", plain ones "plain:event". Each fixture empties
// it in SetUp.
std::vector<std::string> g_log;

// An application sink: records member ids and may act during the call.
class InvokeLog : public kztest::ApplicationSink<InvokeLog> {
 public:
  explicit InvokeLog(std::string name) : name_(std::move(name)) {}
  // Runs inside Invoke, after the call has been logged, so events fired from here appear in the
  // log behind the one that caused them.
  std::function<void(DISPPARAMS*)> on_invoke;

  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    g_log.push_back(name_ + ":" + std::to_string(id));
    last_id = id;
    last_types.clear();
    // Automation stores arguments last to first, so the loop walks down to restore the declared
    // order. The decrement sits in the condition: with cArgs of 3 the body sees 2, 1 and 0, and
    // with none it never runs, so the unsigned index is not used after wrapping.
    for (UINT i = params->cArgs; i-- > 0;) last_types.push_back(params->rgvarg[i].vt);  // first to last
    if (on_invoke) on_invoke(params);
    return S_OK;
  }
  DISPID last_id = DISPID_UNKNOWN;
  std::vector<VARTYPE> last_types;

 private:
  std::string name_;
};

using DispatchSink = kz::Object<InvokeLog, kz::Freed::ByScope>;

// A listener inside the module: the plain interface.
class PlainEventLog : public ISystemEvents2 {
 public:
  // All three ids lead to the same ISystemEvents2 pointer. IDispatch is not in the list, so a
  // source that asks for it is refused and has to call the methods directly.
  static constexpr kz::InterfaceEntry<PlainEventLog> kInterfaces[] = {
      {IID_IUnknown, kz::as<PlainEventLog, ISystemEvents2>},
      {IID_ISystemEvents, kz::as<PlainEventLog, ISystemEvents2>},
      {IID_ISystemEvents2, kz::as<PlainEventLog, ISystemEvents2>}};
  STDMETHODIMP AppMinimized() override {
    g_log.push_back("plain:minimized");
    return S_OK;
  }
  STDMETHODIMP AppMaximized() override {
    g_log.push_back("plain:maximized");
    return S_OK;
  }
  STDMETHODIMP AppBackground() override {
    g_log.push_back("plain:background");
    return S_OK;
  }
};

using PlainSink = kz::Object<PlainEventLog, kz::Freed::ByScope>;

// system_ belongs to the fixture and outlives the sinks, which are locals of each test body. Every
// test that connects a sink must therefore disconnect it before it ends, or the source would keep
// a pointer to a destroyed object.
class EventSinksTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  kz::EventSinks system_{IID_ISystemEvents2, DIID__ISystemEvents_dispatch};
};

// The two sinks connect in the order script, plain, and each event must run through them in that
// order. AppBackground reaches the script sink as member id 3 and AppMinimized as 1.
TEST_F(EventSinksTest, EachSinkGetsTheEventInConnectionOrder) {
  DispatchSink first("first");
  PlainSink plain;
  DWORD a = 0, b = 0;
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&first, &a));
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&plain, &b));
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  system_.fire(KZ_EVENT(ISystemEvents2, AppBackground));
  system_.fire(KZ_EVENT(ISystemEvents, AppMinimized));
  EXPECT_EQ(g_log, (std::vector<std::string>{"first:3", "plain:background", "first:1", "plain:minimized"}));
  EXPECT_HRESULT_SUCCEEDED(system_.unadvise(a));
  EXPECT_HRESULT_SUCCEEDED(system_.unadvise(b));
  // The sinks live on the stack, so their counts show whether the source gave back each reference
  // it took: after unadvise both must be zero.
  EXPECT_EQ(first.references(), 0u);
  EXPECT_EQ(plain.references(), 0u);
}

TEST_F(EventSinksTest, CookiesAreCheckedOnTheWayIn) {
  DispatchSink sink("s");
  DWORD cookie = 0;
  EXPECT_EQ(system_.advise(nullptr, &cookie), E_POINTER);
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&sink, &cookie));
  EXPECT_EQ(system_.unadvise(0), CONNECT_E_NOCONNECTION);
  // Only one connection exists, so the next number cannot belong to any. The same cookie must also
  // fail once it has been used to disconnect.
  EXPECT_EQ(system_.unadvise(cookie + 1), CONNECT_E_NOCONNECTION);
  EXPECT_HRESULT_SUCCEEDED(system_.unadvise(cookie));
  EXPECT_EQ(system_.unadvise(cookie), CONNECT_E_NOCONNECTION);
}

// Trace of the first fire: event 3 reaches leaver, which disconnects itself, connects late and
// fires event 2. That one still goes to leaver and stayer, then the outer dispatch goes on to
// stayer with event 3. late hears nothing until the next fire.
TEST_F(EventSinksTest, ChangesDuringADispatchTakeEffectWithTheNextOne) {
  DispatchSink leaver("leaver"), stayer("stayer"), late("late");
  DWORD leaverCookie = 0, stayerCookie = 0, lateCookie = 0;
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&leaver, &leaverCookie));
  ASSERT_HRESULT_SUCCEEDED(system_.advise(&stayer, &stayerCookie));
  bool nested = false;
  leaver.on_invoke = [&](DISPPARAMS*) {
    // The nested event comes back to this sink, because the snapshot still lists it. Without the
    // flag it would disconnect and fire again without end.
    if (nested) return;
    nested = true;
    // Leaves and lets a newcomer in, then fires again from inside the dispatch.
    EXPECT_HRESULT_SUCCEEDED(system_.unadvise(leaverCookie));
    EXPECT_HRESULT_SUCCEEDED(system_.advise(&late, &lateCookie));
    system_.fire(KZ_EVENT(ISystemEvents, AppMaximized));
  };
  system_.fire(KZ_EVENT(ISystemEvents2, AppBackground));
  EXPECT_EQ(g_log, (std::vector<std::string>{"leaver:3", "leaver:2", "stayer:2", "stayer:3"}))
      << "the snapshot of the outermost dispatch serves the nested one too";
  // During the dispatch the snapshot still needed the sink, though its connection was gone. A
  // count of zero shows that the reference was dropped once the outermost fire returned.
  EXPECT_EQ(leaver.references(), 0u) << "the snapshot let go of the sink that left";

  g_log.clear();
  system_.fire(KZ_EVENT(ISystemEvents2, AppBackground));
  // late connected after stayer, so it is called second.
  EXPECT_EQ(g_log, (std::vector<std::string>{"stayer:3", "late:3"}));
  // The sinks go with this scope, before the source.
  EXPECT_HRESULT_SUCCEEDED(system_.unadvise(stayerCookie));
  EXPECT_HRESULT_SUCCEEDED(system_.unadvise(lateCookie));
}

TEST_F(EventSinksTest, ByReferenceArgumentsCarryTheSinksAnswerBack) {
  DispatchSink sink("sink");  // outlives the source that holds it
  kz::EventSinks window(IID_IWindowEvents, DIID__IWindowEvents_dispatch);
  DWORD cookie = 0;
  ASSERT_HRESULT_SUCCEEDED(window.advise(&sink, &cookie));
  VARTYPE keyType = VT_EMPTY, stateType = VT_EMPTY;
  // A failed ASSERT_EQ leaves only this lambda, not the test. It is there so that the slots below
  // are not read when fewer arguments arrive.
  sink.on_invoke = [&](DISPPARAMS* params) {
    ASSERT_EQ(params->cArgs, 3u);
    // Arguments arrive last to first: slot 0 holds the state, slot 1 the key and slot 2 the
    // window.
    stateType = params->rgvarg[0].vt;
    keyType = params->rgvarg[1].vt;
    *params->rgvarg[1].plVal = 0;  // the sink swallows the key
  };
  long key = VK_RETURN;
  // The cast gives the null window its interface type, which a bare nullptr would not carry. The
  // key goes in as a pointer and so arrives as VT_BYREF | VT_I4, while 2L goes by value and
  // arrives as VT_I4.
  window.fire(KZ_EVENT(IWindowEvents, KeyDown), static_cast<IWindow*>(nullptr), &key, 2L);
  EXPECT_EQ(keyType, VT_BYREF | VT_I4);
  EXPECT_EQ(stateType, VT_I4);
  // The sink wrote through plVal straight into this variable, so the 0 is visible here as soon as
  // fire returns.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"sink:14"}));
}

// Faults of events that the type library does not describe, as the module reports them.
struct Fault {
  std::wstring name;
  HRESULT failure;
};
// At namespace scope because record_fault is a free function without a context argument and has no
// other place to put what it is told.
std::vector<Fault> g_faults;

// The name is copied into a string, so the record does not depend on the pointer after the call.
// The interface id is not kept.
void record_fault(const IID&, const WCHAR* name, HRESULT failure) { g_faults.push_back({name, failure}); }

// The fault handler is not tied to one source, so the fixture puts the earlier one back in
// TearDown; otherwise record_fault would go on collecting faults for tests that run later.
class EventFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_faults.clear();
    previous_ = kz::set_event_fault_handler(record_fault);
  }
  void TearDown() override { kz::set_event_fault_handler(previous_); }

 private:
  kz::EventFaultHandler previous_ = nullptr;
};

// With the default id GetDocumentation names the type itself, with another id that member. A
// failure or a null name gives "?". The BSTR belongs to the caller, so it is copied by its own
// length and then freed.
std::wstring name_of(ITypeInfo* info, MEMBERID id = MEMBERID_NIL) {
  BSTR name = nullptr;
  if (FAILED(info->GetDocumentation(id, &name, nullptr, nullptr, nullptr)) || !name) return L"?";
  std::wstring text(name, SysStringLen(name));
  SysFreeString(name);
  return text;
}

// Cuts each character to a char, which keeps ASCII identifiers whole. Used for test messages only,
// never for a lookup.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

struct EventInterface {
  GUID events;  // the dispinterface
  GUID plain;   // its newest plain interface
  std::wstring name;
};

// Every event dispinterface of the library (_IFooEvents_dispatch) with the newest plain
// interface of its family (IFooEvents, IFooEvents2, ...).
std::vector<EventInterface> event_interfaces(ITypeLib* library) {
  // Sorted by name, which the search below relies on: the names of one family stand next to each
  // other, with the shortest first.
  std::map<std::wstring, GUID> plain;
  std::vector<std::pair<std::wstring, GUID>> dispatch;
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    kztest::Ref<ITypeInfo> info;
    TYPEATTR* attr = nullptr;
    // If GetTypeInfo fails, the second test is not evaluated and info is not used. If GetTypeAttr
    // fails, there is no attribute to release, so skipping the rest leaks nothing.
    if (FAILED(library->GetTypeInfo(i, info.put())) || FAILED(info->GetTypeAttr(&attr))) continue;
    std::wstring name = name_of(info.get());
    if (attr->typekind == TKIND_INTERFACE) plain[name] = attr->guid;
    // "_I" has 2 characters and "Events_dispatch" has 15, so a length above 17 demands at least
    // one character between them. It also keeps size() - 15 from wrapping for short names.
    if (attr->typekind == TKIND_DISPATCH && name.rfind(L"_I", 0) == 0 && name.size() > 17 &&
        name.compare(name.size() - 15, 15, L"Events_dispatch") == 0) {
      dispatch.push_back({name, attr->guid});
    }
    info->ReleaseTypeAttr(attr);
  }
  std::vector<EventInterface> found;
  for (const auto& [name, events] : dispatch) {
    // Drops the leading underscore and the 9 characters of "_dispatch", 10 in all.
    // "_ISystemEvents_dispatch" has 23 characters, so the 13 of "ISystemEvents" remain.
    std::wstring base = name.substr(1, name.size() - 10);  // _IFooEvents_dispatch -> IFooEvents
    auto newest = plain.end();
    // Visits the names that begin with base, in ascending order. Those with at most one more
    // character count as versions, so the last one accepted is the highest: ISystemEvents2
    // replaces ISystemEvents.
    for (auto it = plain.lower_bound(base); it != plain.end() && it->first.rfind(base, 0) == 0; ++it) {
      if (it->first.size() <= base.size() + 1) newest = it;  // IFooEvents, then IFooEvents2 ...
    }
    // A dispinterface without a plain counterpart is left out, so the test below does not cover
    // it.
    if (newest != plain.end()) found.push_back({events, newest->second, name});
  }
  return found;
}

// Fires every event of every event interface once, as the module's classes do, and
// checks that an application sink receives it with its member id and argument types,
// and that the plain interface has the same event.
TEST_F(EventFaults, EveryEventOfTheTypeLibraryReachesAnApplicationSink) {
  kztest::Ref<ITypeInfo> some(kz::type_info_of(DIID__ISystemEvents_dispatch));
  ASSERT_TRUE(some) << "the test program carries the module's type library";
  kztest::Ref<ITypeLib> library;
  UINT index = 0;
  // One known dispinterface is enough to reach the library that contains it, and through that all
  // the others.
  ASSERT_HRESULT_SUCCEEDED(some->GetContainingTypeLib(library.put(), &index));
  std::vector<EventInterface> interfaces = event_interfaces(library.get());
  ASSERT_FALSE(interfaces.empty());

  for (const EventInterface& family : interfaces) {
    kztest::Ref<ITypeInfo> events(kz::type_info_of(family.events));
    kztest::Ref<ITypeInfo> plain(kz::type_info_of(family.plain));
    ASSERT_TRUE(events && plain) << narrow(family.name);
    DispatchSink sink("script");  // outlives the source that holds it
    kz::EventSinks sinks(family.plain, family.events);
    DWORD cookie = 0;
    ASSERT_HRESULT_SUCCEEDED(sinks.advise(&sink, &cookie));

    TYPEATTR* attr = nullptr;
    ASSERT_HRESULT_SUCCEEDED(events->GetTypeAttr(&attr));
    // Copied out because the attribute is invalid once released. The same goes for the member id
    // and the parameter count taken from each function description below.
    WORD functions = attr->cFuncs;
    events->ReleaseTypeAttr(attr);
    for (WORD f = 0; f < functions; ++f) {
      FUNCDESC* desc = nullptr;
      ASSERT_HRESULT_SUCCEEDED(events->GetFuncDesc(f, &desc));
      MEMBERID id = desc->memid;
      size_t count = static_cast<size_t>(desc->cParams);
      events->ReleaseFuncDesc(desc);
      std::wstring name = name_of(events.get(), id);
      SCOPED_TRACE(narrow(family.name + L"." + name));

      const kz::InterfaceDescription* same = kz::description_of(family.plain);
      ASSERT_TRUE(same);
      MEMBERID plain_id = DISPID_UNKNOWN;
      // The plain interface is searched by name, and plain_id is whatever id it gives that name.
      // Only the number of parameters has to agree, not the id.
      ASSERT_TRUE(same->find_id(name.c_str(), &plain_id)) << "the plain interface has it";
      const kz::MemberDescription* plain_member = same->find(plain_id, INVOKE_FUNC);
      ASSERT_TRUE(plain_member);
      EXPECT_EQ(plain_member->parameters.size(), count);
      const kz::InterfaceDescription* described = kz::description_of(family.events);
      ASSERT_TRUE(described);
      // DISPATCH_METHOD and INVOKE_FUNC are both 1, so this asks for the same kind of member as
      // the lookup in the plain interface.
      const kz::MemberDescription* declared = described->find(id, DISPATCH_METHOD);
      ASSERT_TRUE(declared);

      // Values of each argument, and storage for those that pass by reference.
      std::vector<VARIANT> packed(count + 1), storage(count + 1);
      // Both vectors have one element more than needed, so data() points to a real VARIANT even
      // for an event without arguments. VariantInit leaves each type at VT_EMPTY and nothing here
      // changes it, so the types the sink sees must have been filled in from the event's
      // description.
      for (size_t i = 0; i < count; ++i) {
        VariantInit(&packed[i]);
        VariantInit(&storage[i]);
        packed[i].byref = &storage[i].llVal;  // by-reference arguments point here; values overwrite it
      }
      // Reset before each fire; otherwise an event that never arrived could pass for the one
      // before it.
      sink.last_id = DISPID_UNKNOWN;
      EXPECT_HRESULT_SUCCEEDED(sinks.fire_packed(name.c_str(), packed.data(), count));
      EXPECT_EQ(sink.last_id, id);
      // Must stop the test on a mismatch, because the loop below indexes last_types up to count.
      ASSERT_EQ(sink.last_types.size(), count);
      for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(sink.last_types[i], declared->parameters[i].variant_type) << "argument " << i;
    }
    EXPECT_HRESULT_SUCCEEDED(sinks.unadvise(cookie));
  }
  // Faults gather over all interfaces without being cleared, so this one check covers every event
  // fired above.
  EXPECT_TRUE(g_faults.empty());
}

struct MisfiredEvent {
  const WCHAR* name;
  // The number of arguments passed to fire_packed. AppMinimized and AppBackground take none, so 1
  // and 2 are both wrong counts.
  size_t arguments;
  HRESULT failure;
};

const MisfiredEvent kMisfired[] = {
    {L"NoSuchEvent", 0, DISP_E_UNKNOWNNAME},
    {L"AppMinimized", 1, DISP_E_BADPARAMCOUNT},
    {L"AppBackground", 2, DISP_E_BADPARAMCOUNT},
};

// Each event is fired twice. Both fires must return the failure, but the handler may hear of it
// only once.
TEST_F(EventFaults, AnEventTheTypeLibraryDoesNotDescribeIsReportedOnceAndReachesNoScript) {
  for (const MisfiredEvent& event : kMisfired) {
    SCOPED_TRACE(narrow(event.name));
    // SetUp runs once for the whole test, not once per row, so the records are emptied here.
    g_log.clear();
    g_faults.clear();
    DispatchSink sink("script");  // outlives the source that holds it
    kz::EventSinks system(IID_ISystemEvents2, DIID__ISystemEvents_dispatch);
    DWORD cookie = 0;
    ASSERT_HRESULT_SUCCEEDED(system.advise(&sink, &cookie));
    // Two entries cover the largest count in the table; rows with fewer arguments leave the rest
    // unused.
    VARIANT packed[2] = {};
    EXPECT_EQ(system.fire_packed(event.name, packed, event.arguments), event.failure);
    EXPECT_EQ(system.fire_packed(event.name, packed, event.arguments), event.failure);
    EXPECT_TRUE(g_log.empty()) << "no sink is called with a member id that does not fit";
    ASSERT_EQ(g_faults.size(), 1u) << "the first fire finds the fault; the second remembers it";
    EXPECT_EQ(g_faults[0].name, event.name);
    EXPECT_EQ(g_faults[0].failure, event.failure);
  }
}

// fire takes the event's name and the method to call as separate arguments, so the two can
// disagree. The plain sink needs only the method; the script sink needs a member id, which is
// found by name.
TEST_F(EventFaults, APlainSinkGetsAnEventThatScriptsCannot) {
  kz::EventSinks system(IID_ISystemEvents2, DIID__ISystemEvents_dispatch);
  PlainSink plain;
  DispatchSink script("script");
  DWORD a = 0, b = 0;
  ASSERT_HRESULT_SUCCEEDED(system.advise(&plain, &a));
  ASSERT_HRESULT_SUCCEEDED(system.advise(&script, &b));
  // A name typed next to the wrong method: the plain call is made, scripts are spared.
  EXPECT_EQ(system.fire(L"AppMinimised", &ISystemEvents::AppMinimized), DISP_E_UNKNOWNNAME);
  // fire reports a failure, yet the plain sink was called. Its result therefore tells about the
  // script side and does not mean that nobody heard the event.
  EXPECT_EQ(g_log, (std::vector<std::string>{"plain:minimized"}));
  EXPECT_EQ(g_faults.size(), 1u);
  EXPECT_HRESULT_SUCCEEDED(system.unadvise(a));
  EXPECT_HRESULT_SUCCEEDED(system.unadvise(b));
}

}  // namespace
