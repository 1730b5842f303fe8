// A C++ client with nothing of the module but its registration: CoCreateInstance by
// ProgID and IDispatch calls by name, as any late-bound client makes them.
#include <windows.h>
#include <gtest/gtest.h>
#include <oaidl.h>
#include <ocidl.h>
#include <oleauto.h>
#include <string>
#include <vector>

#include "module/com_object.h"
#include "tests/application_sink.h"
#include "tests/host/class_server/late_bound.h"
#include "tests/host/class_server/registered_module.h"

namespace kztest {
namespace {

// Clears the result first, so the caller finds null even when the ProgID lookup fails and
// CoCreateInstance is not reached. RefusesWhatTheModuleCannotMake checks this.
HRESULT create(const wchar_t* progId, IUnknown* outer, REFIID iid, void** result) {
  *result = nullptr;
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(progId, &clsid);
  return FAILED(hr) ? hr : CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, iid, result);
}

// Owns one reference to a COM object and drops it at the end of the scope, also when an ASSERT
// leaves the test early.
class Held {
 public:
  Held() = default;
  // Adds a reference of its own, so the caller keeps the one it had; put() differs in taking over
  // the reference that a creating call hands out.
  explicit Held(IDispatch* object) : p_(object) {
    if (p_) p_->AddRef();
  }
  ~Held() {
    if (p_) p_->Release();
  }
  // A copy would release the same reference twice.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // For out parameters. Use it only while the holder is empty, because the pointer is overwritten
  // without a release.
  IDispatch** put() { return &p_; }
  IDispatch* get() const { return p_; }

 private:
  IDispatch* p_ = nullptr;
};

// Registration is shared by the whole suite, while each test enters and leaves its own COM
// apartment. Objects held by a test's locals are released when its body ends, before TearDown
// closes the apartment.
class DispatchClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registration_ = new RegisteredModule(); }
  static void TearDownTestSuite() { delete registration_; }
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A fatal failure here keeps the test body from running; TearDown still runs and balances
    // CoInitializeEx.
    ASSERT_EQ(registration_->register_result(), 0u) << "regsvr32 kzcore.dll";
  }
  void TearDown() override { CoUninitialize(); }

  static RegisteredModule* registration_;
};

RegisteredModule* DispatchClient::registration_ = nullptr;

TEST_F(DispatchClient, DrawsOnAnImagesCanvasAndReadsThePixelsBack) {
  Held shell;
  ASSERT_HRESULT_SUCCEEDED(create(L"KZCore.CShell", nullptr, IID_IDispatch, reinterpret_cast<void**>(shell.put())));
  // The L suffixes matter: Variant takes long, bool or text, and a plain int would convert equally
  // well to long and bool, so the call would not compile.
  Call image = invoke(shell.get(), L"CreateImage", {16L, 8L, 24L, false, 0L, 0L, 0L});
  ASSERT_HRESULT_SUCCEEDED(image.hr);
  EXPECT_EQ(invoke(image.result.object(), L"Width").result.as_long(), 16);
  Call canvas = invoke(image.result.object(), L"GetCanvas");
  ASSERT_HRESULT_SUCCEEDED(canvas.hr);
  // object() adds no reference, so c is valid only as long as canvas lives.
  IDispatch* c = canvas.result.object();
  ASSERT_HRESULT_SUCCEEDED(put(c, L"PenColor", {}, 0xFF0000L));
  ASSERT_HRESULT_SUCCEEDED(invoke(c, L"DrawLine", {0L, 1L, 15L, 1L}).hr);
  // Pixel is a property with arguments: the coordinates select it and the value follows
  // separately.
  ASSERT_HRESULT_SUCCEEDED(put(c, L"Pixel", {5L, 6L}, 0x1E140AL));

  struct Probe {
    long x, y, colour;
  };
  // Two points lie on the line from 0,1 to 15,1, one is the pixel set by itself, and 2,5 was never
  // drawn on and must still be 0.
  const Probe probes[] = {{3, 1, 0xFF0000}, {14, 1, 0xFF0000}, {5, 6, 0x1E140A}, {2, 5, 0}};
  for (const Probe& p : probes) {
    Call pixel = invoke(c, L"Pixel", {p.x, p.y});
    ASSERT_HRESULT_SUCCEEDED(pixel.hr);
    EXPECT_EQ(pixel.result.as_long(), p.colour) << p.x << "," << p.y;
  }
  // The name is looked up before anything is called, so the failure of that lookup is what comes
  // back in hr.
  EXPECT_EQ(invoke(c, L"NoSuchMember").hr, DISP_E_UNKNOWNNAME);
}

TEST_F(DispatchClient, ReadsTheRecordsOfADatabase) {
  // Declared before pdb, hence destroyed after it: the manager is released before the folder and
  // its database are removed.
  ScratchFolder folder;
  std::wstring path = folder.path() + L"\\tiny";
  // The numbers test byte order and sign: 1000 is stored as 00 00 03 E8, which would read as a
  // different number if the bytes were not swapped, and -2 must stay negative.
  const std::vector<TinyRecord> records = {{1000, "alpha"}, {-2, "beta"}, {7, "gamma"}};
  write_tiny_pdb(path, records);
  Held pdb;
  ASSERT_HRESULT_SUCCEEDED(create(L"KZCore.CPDBManager", nullptr, IID_IDispatch, reinterpret_cast<void**>(pdb.put())));
  // The path goes in without ".pdb", just as write_tiny_pdb received it. The result is a handle
  // that the later calls take as their first argument; 0 means nothing was opened.
  Call db = invoke(pdb.get(), L"Open", {4L, path.c_str(), 0L, 0L, kTinyType, kTinyCreator, 1L});
  ASSERT_HRESULT_SUCCEEDED(db.hr);
  ASSERT_NE(db.result.as_long(), 0);
  long handle = db.result.as_long();
  EXPECT_EQ(invoke(pdb.get(), L"NumRecords", {handle}).result.as_long(), 3);
  std::vector<TinyRecord> read;
  // The database keeps the current record, and both moves return 0 when there is none. With three
  // records MoveNext runs three times and the third ends the loop; an empty database would skip
  // the body.
  for (bool more = invoke(pdb.get(), L"MoveFirst", {handle}).result.as_long() != 0; more;
       more = invoke(pdb.get(), L"MoveNext", {handle}).result.as_long() != 0) {
    // Offsets follow the layout of TinyRecord: the number takes bytes 0 to 3, so the text starts
    // at 4.
    std::wstring text = invoke(pdb.get(), L"GetFieldByOffsetAsString", {handle, 4L}).result.as_text();
    read.push_back({invoke(pdb.get(), L"GetFieldByOffsetAsLong", {handle, 0L}).result.as_long(),
                    std::string(text.begin(), text.end())});
  }
  // Must be fatal, since the loop below indexes read by the size of records.
  ASSERT_EQ(read.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(read[i].number, records[i].number);
    EXPECT_EQ(read[i].text, records[i].text);
  }
  EXPECT_NE(invoke(pdb.get(), L"Close", {handle}).result.as_long(), 0);
}

TEST_F(DispatchClient, OneModuleServesEveryClientAndCarriesItsOwnTypeLibrary) {
  Held first;
  Held second;
  ASSERT_HRESULT_SUCCEEDED(create(L"KZCore.CShell", nullptr, IID_IDispatch, reinterpret_cast<void**>(first.put())));
  ASSERT_HRESULT_SUCCEEDED(create(L"KZCore.CShell", nullptr, IID_IDispatch, reinterpret_cast<void**>(second.put())));
  // Comparing raw pointers works because both were obtained in the same apartment.
  EXPECT_EQ(first.get(), second.get()) << "the shell is made once per module";

  ITypeInfo* info = nullptr;
  ASSERT_HRESULT_SUCCEEDED(first.get()->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info));
  ITypeLib* library = nullptr;
  UINT index = 0;
  // Reaches the library through the object itself, so the test learns which library the running
  // module describes itself with, to compare with the one registered for its class.
  ASSERT_HRESULT_SUCCEEDED(info->GetContainingTypeLib(&library, &index));
  TLIBATTR* attr = nullptr;
  ASSERT_HRESULT_SUCCEEDED(library->GetLibAttr(&attr));
  CLSID shell;
  ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"KZCore.CShell", &shell));
  EXPECT_EQ(guid_text(attr->guid), class_text(L"CLSID\\" + guid_text(shell) + L"\\TypeLib"));
  EXPECT_EQ(attr->wMajorVerNum, 15);
  EXPECT_EQ(attr->wMinorVerNum, 3);
  // The attributes belong to the library and must go back to it before its last release.
  library->ReleaseTLibAttr(attr);
  BSTR name = nullptr;
  // MEMBERID_NIL asks for the name of the interface itself instead of one of its members.
  ASSERT_HRESULT_SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr));
  EXPECT_STREQ(name, L"IShell2");
  SysFreeString(name);
  library->Release();
  info->Release();
}

// An application sink that knows only the event interface's identifier and records the
// member ids it is called with.
class CallRecording : public kztest::ApplicationSink<CallRecording> {
 public:
  // The identifier comes in at run time because the test reads it from the type library.
  explicit CallRecording(REFIID events) : ApplicationSink(events) {}
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override {
    // Keeps only the count, as the arguments belong to the caller and may be gone after the call.
    calls.push_back({member, parameters ? parameters->cArgs : 0});
    return S_OK;
  }
  struct Received {
    DISPID member;
    UINT arguments;
  };
  std::vector<Received> calls;
};

using RecordingSink = kz::Object<CallRecording, kz::Freed::ByScope>;

// The identifier and the member id of an event, by name, from the library that describes object.
bool find_event(IDispatch* object, const wchar_t* interfaceName, const wchar_t* eventName, IID* events,
                DISPID* member) {
  ITypeInfo* info = nullptr;
  if (FAILED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info))) return false;
  ITypeLib* library = nullptr;
  UINT index = 0;
  HRESULT hr = info->GetContainingTypeLib(&library, &index);
  // Released before hr is checked, so that both outcomes drop it.
  info->Release();
  if (FAILED(hr)) return false;
  ITypeInfo* found = nullptr;
  MEMBERID id = 0;
  // In and out: the most matches wanted, then the number found. A search can succeed with 0
  // matches, hence the second check below.
  USHORT count = 1;
  // A hash value of 0 lets the library compute it from the name.
  hr = library->FindName(const_cast<LPOLESTR>(interfaceName), 0, &found, &id, &count);
  library->Release();
  if (FAILED(hr) || count == 0) return false;
  TYPEATTR* attr = nullptr;
  found->GetTypeAttr(&attr);
  *events = attr->guid;
  found->ReleaseTypeAttr(attr);
  LPOLESTR names[] = {const_cast<LPOLESTR>(eventName)};
  // The type info resolves the name alone; no object that implements the event interface is
  // needed.
  hr = found->GetIDsOfNames(names, 1, member);
  found->Release();
  return SUCCEEDED(hr);
}

TEST_F(DispatchClient, EventsReachASinkConnectedThroughItsConnectionPoint) {
  Held shell;
  ASSERT_HRESULT_SUCCEEDED(create(L"KZCore.CShell", nullptr, IID_IDispatch, reinterpret_cast<void**>(shell.put())));
  Call frame = invoke(shell.get(), L"CreateFrame", {20L, 20L, 120L, 80L, true, 1L});
  ASSERT_HRESULT_SUCCEEDED(frame.hr);
  Call window = invoke(frame.result.object(), L"window");
  ASSERT_HRESULT_SUCCEEDED(window.hr);
  IID events{};
  DISPID painting = 0;
  ASSERT_TRUE(find_event(window.result.object(), L"_IWindowEvents_dispatch", L"Painting", &events, &painting));

  IConnectionPointContainer* container = nullptr;
  ASSERT_HRESULT_SUCCEEDED(
      window.result.object()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)));
  IConnectionPoint* point = nullptr;
  ASSERT_HRESULT_SUCCEEDED(container->FindConnectionPoint(events, &point));
  // The sink lives on the stack and is not freed by its last Release, so it has to be disconnected
  // before the scope ends.
  RecordingSink sink(events);
  DWORD cookie = 0;
  ASSERT_HRESULT_SUCCEEDED(point->Advise(&sink, &cookie));
  // The test pumps no messages, so it counts on Painting being raised by the time Unadvise
  // returns.
  ASSERT_HRESULT_SUCCEEDED(invoke(window.result.object(), L"Invalidate").hr);
  ASSERT_HRESULT_SUCCEEDED(point->Unadvise(cookie));
  point->Release();
  container->Release();
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(sink.calls.empty());
  EXPECT_EQ(sink.calls.front().member, painting);
  EXPECT_EQ(sink.calls.front().arguments, 2u) << "the window and its canvas";
  EXPECT_EQ(sink.references(), 0u) << "the source let the sink go";
  EXPECT_HRESULT_SUCCEEDED(invoke(shell.get(), L"DestroyFrame", {frame.result}).hr);
}

TEST_F(DispatchClient, RefusesWhatTheModuleCannotMake) {
  IUnknown* outer = nullptr;
  ASSERT_HRESULT_SUCCEEDED(CreateErrorInfo(reinterpret_cast<ICreateErrorInfo**>(&outer)));  // any live object
  struct Refusal {
    const wchar_t* prog_id;
    IUnknown* outer;
    HRESULT expected;
  };
  const Refusal refusals[] = {
      {L"KZCore.CSymbianLauncher", nullptr, CLASS_E_CLASSNOTAVAILABLE},  // never on the desktop
      {L"KZCore.CShell", outer, CLASS_E_NOAGGREGATION},
  };
  for (const Refusal& r : refusals) {
    // A non-null start value makes the null check below prove that the pointer was cleared.
    void* made = reinterpret_cast<void*>(1);
    // COM lets an aggregating caller ask only for IUnknown; any other interface could be refused
    // for that reason and hide the one under test.
    EXPECT_EQ(create(r.prog_id, r.outer, r.outer ? IID_IUnknown : IID_IDispatch, &made), r.expected)
        << std::string(r.prog_id, r.prog_id + wcslen(r.prog_id));
    EXPECT_EQ(made, nullptr);
  }
  outer->Release();
}

DWORD __stdcall create_shell_in_own_apartment(void* result) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IDispatch* shell = nullptr;
  *static_cast<HRESULT*>(result) = create(L"KZCore.CShell", nullptr, IID_IDispatch, reinterpret_cast<void**>(&shell));
  // The reference must go before the apartment closes, and also so that the module is free for the
  // first thread again.
  if (shell) shell->Release();
  CoUninitialize();
  return 0;
}

HRESULT attempt_on_another_thread() {
  // Neither caller accepts E_FAIL, so a thread that never started cannot pass for an answer.
  HRESULT hr = E_FAIL;
  HANDLE thread = CreateThread(nullptr, 0, create_shell_in_own_apartment, &hr, 0, nullptr);
  WaitForSingleObject(thread, 30000);
  CloseHandle(thread);
  return hr;
}

// The module takes no locks: while its objects live on one thread, another thread's
// request is refused; once they are gone, the other thread may take the module over.
TEST_F(DispatchClient, ObjectsStayOnTheThreadThatMadeThem) {
  // A plain pointer instead of Held, because the release has to happen in the middle of the test,
  // between the two attempts.
  IDispatch* shell = nullptr;
  ASSERT_HRESULT_SUCCEEDED(create(L"KZCore.CShell", nullptr, IID_IDispatch, reinterpret_cast<void**>(&shell)));
  EXPECT_EQ(attempt_on_another_thread(), RPC_E_WRONG_THREAD);
  shell->Release();
  EXPECT_HRESULT_SUCCEEDED(attempt_on_another_thread());
  ASSERT_HRESULT_SUCCEEDED(create(L"KZCore.CShell", nullptr, IID_IDispatch, reinterpret_cast<void**>(&shell)))
      << "and this thread may have it back";
  shell->Release();
}

DWORD __stdcall draw_from_multithreaded_apartment(void* result) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IDispatch* shell = nullptr;
  HRESULT hr = create(L"KZCore.CShell", nullptr, IID_IDispatch, reinterpret_cast<void**>(&shell));
  long pixel = -1;
  if (SUCCEEDED(hr)) {
    // The block ends the life of image and canvas before CoUninitialize, which must not run while
    // their references are held.
    Call image = invoke(shell, L"CreateImage", {4L, 4L, 24L, false, 0L, 0L, 0L});
    Call canvas = invoke(image.result.object(), L"GetCanvas");
    // Replaces the hr of the creation, so a failed put is what the thread reports.
    hr = put(canvas.result.object(), L"Pixel", {1L, 2L}, 0x123456L);
    if (SUCCEEDED(hr)) pixel = invoke(canvas.result.object(), L"Pixel", {1L, 2L}).result.as_long();
    shell->Release();
  }
  *static_cast<long*>(result) = SUCCEEDED(hr) ? pixel : hr;
  CoUninitialize();
  return 0;
}

// A client in the multithreaded apartment gets its objects from COM's host apartment,
// through the marshaller that the registered type library describes.
TEST_F(DispatchClient, AClientOfTheMultithreadedApartmentIsServedThroughTheHostApartment) {
  long pixel = 0;
  HANDLE thread = CreateThread(nullptr, 0, draw_from_multithreaded_apartment, &pixel, 0, nullptr);
  // This thread pumps no messages while it waits, so an object living in its apartment could not
  // answer; the calls have to be served elsewhere.
  ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
  CloseHandle(thread);
  // On failure the thread stores its HRESULT here, which is negative as a long and so cannot equal
  // the colour.
  EXPECT_EQ(pixel, 0x123456);
}

}  // namespace
}  // namespace kztest
