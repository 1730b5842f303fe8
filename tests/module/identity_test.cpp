// COM identity of every class: the classes of the table the module registered with the host,
// and the objects those classes make. Each object is asked for every interface of the type
// library, every interface the module's headers declare and the standard ones; from every
// interface it answers, it answers the same set with the same pointers (so QueryInterface is
// reflexive, symmetric and transitive) and the same IUnknown. A class with an internal interface
// answers IUnknown with it and tells its address through IClassInformation; a class without
// one answers IUnknown with its automation interface and has no IClassInformation. Internal
// interfaces are the declared ones named I...Internal; the others the module declares (what a
// control answers to the font service, the outside dialog controls') are answered on the side.
#include <windows.h>
#include <ocidl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal_interfaces.h"
#include "tests/test_host.h"

namespace {

using kztest::ModuleTest;
using kztest::Ref;

struct Candidate {
  std::string name;
  IID iid;
  bool internal;  // a class's own way to its object, declared by the module's headers
};

// Compares the last 8 characters with the suffix. The strict length test comes first, so that the
// offset cannot go below zero and a name that is nothing but the suffix does not count.
bool names_an_internal_interface(const wchar_t* name) {
  static const wchar_t kSuffix[] = L"Internal";
  size_t length = wcslen(name), suffix = wcslen(kSuffix);
  return length > suffix && wcscmp(name + length - suffix, kSuffix) == 0;
}

std::string narrow(const wchar_t* text) { return std::string(text, text + wcslen(text)); }

// Every interface of the module's type library.
void add_type_library_interfaces(std::vector<Candidate>& candidates) {
  wchar_t path[MAX_PATH] = {};
  // The DLL must already be loaded. With a null handle GetModuleFileNameW gives the path of the
  // running program, and the wrong file would be searched for a type library.
  GetModuleFileNameW(GetModuleHandleW(L"kzcore.dll"), path, MAX_PATH);
  Ref<ITypeLib> library;
  // REGKIND_NONE reads the library without registering it, so the test leaves the machine's
  // registry alone.
  ASSERT_HRESULT_SUCCEEDED(LoadTypeLibEx(path, REGKIND_NONE, library.put()));
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    // Enumerations, classes, aliases and other kinds have no interface to query for, so they are
    // passed over.
    if (FAILED(library->GetTypeInfoType(i, &kind)) || (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH)) continue;
    Ref<ITypeInfo> info;
    ASSERT_HRESULT_SUCCEEDED(library->GetTypeInfo(i, info.put()));
    TYPEATTR* attr = nullptr;
    ASSERT_HRESULT_SUCCEEDED(info->GetTypeAttr(&attr));
    BSTR name = nullptr;
    library->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr);
    // The name serves only for messages and may be missing. "?" then stands in, and SysFreeString
    // accepts the null pointer.
    candidates.push_back({narrow(name ? name : L"?"), attr->guid, false});
    SysFreeString(name);
    info->ReleaseTypeAttr(attr);
  }
}

const std::vector<Candidate>& candidates() {
  // Built once, on the first call, and never changed afterwards. Answers keeps pointers to its
  // elements, which would dangle if the vector grew later.
  static const std::vector<Candidate> all = [] {
    std::vector<Candidate> made = {{"IUnknown", IID_IUnknown, false},
                                   {"IDispatch", IID_IDispatch, false},
                                   {"ISupportErrorInfo", IID_ISupportErrorInfo, false},
                                   {"IConnectionPointContainer", IID_IConnectionPointContainer, false},
                                   {"IProvideClassInfo", IID_IProvideClassInfo, false},
                                   {"IMarshal", IID_IMarshal, false},
                                   {"IPersist", IID_IPersist, false}};
    add_type_library_interfaces(made);
    for (const kztest::DeclaredInterface& declared : kztest::kDeclaredInterfaces) {
      made.push_back({narrow(declared.name), declared.iid, names_an_internal_interface(declared.name)});
    }
    // The type library and the standard list both name some interfaces (IClassInformation).
    std::vector<Candidate> unique;
    // The first entry with an id wins. An interface that both the type library and the headers
    // name therefore keeps the library's entry, with internal false.
    for (const Candidate& c : made) {
      auto same = [&](const Candidate& u) { return IsEqualIID(u.iid, c.iid); };
      if (std::none_of(unique.begin(), unique.end(), same)) unique.push_back(c);
    }
    return unique;
  }();
  return all;
}

// Release returns the count that remains, so the pair reads the count without changing it. The
// number is only meaningful while nothing else takes or drops references.
ULONG references(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// The interfaces object answers, each with the pointer it gave (a reference held).
struct Answers {
  // Runs parallel to pointers: ask_every_candidate adds one entry to each for every candidate,
  // refused or not, so one index serves both.
  std::vector<const Candidate*> asked;
  std::vector<IUnknown*> pointers;  // null where not answered
  // Gives back the one reference held for each answer. An Answers must not be copied, since both
  // copies would release the same pointers; it is passed by reference.
  ~Answers() {
    for (IUnknown* p : pointers) {
      if (p) p->Release();
    }
  }
  // The pointer is borrowed and must not be released by the caller. Null means either refused or
  // not among the candidates.
  IUnknown* of(const IID& iid) const {
    for (size_t i = 0; i < asked.size(); ++i) {
      if (IsEqualIID(asked[i]->iid, iid)) return pointers[i];
    }
    return nullptr;
  }
};

void ask_every_candidate(IUnknown* object, Answers& answers) {
  for (const Candidate& c : candidates()) {
    // Starts at a value that is neither null nor a real pointer, so a refused query that leaves
    // the result untouched is noticed.
    void* answer = reinterpret_cast<void*>(1);
    HRESULT hr = object->QueryInterface(c.iid, &answer);
    answers.asked.push_back(&c);
    if (SUCCEEDED(hr)) {
      EXPECT_NE(answer, nullptr) << c.name;
      // Every COM interface begins with the IUnknown methods, so whatever interface was asked for
      // can be held and released through this type.
      answers.pointers.push_back(static_cast<IUnknown*>(answer));
    } else {
      EXPECT_EQ(hr, E_NOINTERFACE) << c.name;
      EXPECT_EQ(answer, nullptr) << c.name << ": a refused query leaves a null result";
      answers.pointers.push_back(nullptr);
    }
  }
}

// Asks the object for everything, then repeats the full set of questions through each interface it
// answered. The reference count is compared at both ends, so a query that takes too many or too
// few references also fails.
void expect_identity(IUnknown* object) {
  ASSERT_NE(object, nullptr);
  ULONG before = references(object);
  {
    // Lives in a block of its own, so that its destructor gives the references back before the
    // count is read again.
    Answers answers;
    ask_every_candidate(object, answers);
    IUnknown* identity = answers.of(IID_IUnknown);
    ASSERT_NE(identity, nullptr);

    // From each interface it answers, the object answers the same.
    for (size_t i = 0; i < answers.asked.size(); ++i) {
      IUnknown* from = answers.pointers[i];
      if (!from) continue;
      // Refused interfaces are compared too: where the object said no, again must stay null. With
      // 5 interfaces answered out of 60 candidates this makes 300 queries.
      for (size_t j = 0; j < answers.asked.size(); ++j) {
        void* again = nullptr;
        HRESULT hr = from->QueryInterface(answers.asked[j]->iid, &again);
        EXPECT_EQ(again, answers.pointers[j])
            << answers.asked[j]->name << " asked of " << answers.asked[i]->name << " (0x" << std::hex << hr << ")";
        // Released at once, so that only the references held by answers are outstanding.
        if (again) static_cast<IUnknown*>(again)->Release();
      }
    }

    // An object may answer several internal interfaces; its IUnknown has to be one of them.
    std::vector<IUnknown*> internals;
    for (size_t i = 0; i < answers.asked.size(); ++i) {
      if (answers.asked[i]->internal && answers.pointers[i]) internals.push_back(answers.pointers[i]);
    }
    IUnknown* information = answers.of(IID_IClassInformation);
    if (!internals.empty()) {
      EXPECT_TRUE(std::find(internals.begin(), internals.end(), identity) != internals.end())
          << "IUnknown answers the internal interface";
      ASSERT_NE(information, nullptr) << "a class with an internal interface answers IClassInformation";
      // GetThis reports the address as a number in a long, so it has to be turned back into a
      // pointer before it can be compared with the identity.
      long address = 0;
      ASSERT_HRESULT_SUCCEEDED(static_cast<IClassInformation*>(information)->GetThis(&address));
      EXPECT_EQ(reinterpret_cast<IUnknown*>(static_cast<INT_PTR>(address)), identity)
          << "GetThis gives the internal interface";
    } else {
      EXPECT_EQ(information, nullptr) << "IClassInformation without an internal interface";
      // An object that answers neither an internal interface nor IDispatch is held only to the
      // general rules above.
      if (IUnknown* automation = answers.of(IID_IDispatch)) {
        EXPECT_EQ(identity, automation) << "IUnknown answers the automation interface";
      }
    }
  }
  EXPECT_EQ(references(object), before) << "each answer took one reference";
}

TEST_F(ModuleTest, EveryClassOfTheTableKeepsItsIdentity) {
  // With an empty table the loop below would pass without having checked anything.
  ASSERT_FALSE(host_.runtime()->classes().empty());
  for (const auto& registered : host_.runtime()->classes()) {
    // Names the class in each failure message, since all classes run inside this one test.
    SCOPED_TRACE(narrow(registered.name.c_str()));
    Ref<IUnknown> object;
    HRESULT hr = host_.module()->CreateInstance(registered.clsid, nullptr, IID_IUnknown, object.put_void());
    if (hr == CLASS_E_CLASSNOTAVAILABLE) continue;  // not built for this platform
    ASSERT_HRESULT_SUCCEEDED(hr);
    expect_identity(object.get());
  }
}

// The objects that classes make, each from a fixture that makes what it needs.
class Made : public ModuleTest {
 public:
  // The order matters: the handle is opened without delete sharing, so the file cannot be deleted
  // while it is open, and the folder can only be removed once it is empty.
  void TearDown() override {
    if (file_handle_ != INVALID_HANDLE_VALUE) CloseHandle(file_handle_);
    if (!file_.empty()) DeleteFileW(file_.c_str());
    if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
  }

  template <class I>
  Ref<I> created(const wchar_t* name) {
    Ref<I> object;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failure the caller gets an empty reference.
    EXPECT_HRESULT_SUCCEEDED(host_.create(name, object.put())) << narrow(name);
    return object;
  }
  // Held to the end: the frames live as long as their shell.
  IShell* shell() {
    // Created on first use, so tests that need no shell do not make one.
    if (!shell_) shell_ = created<IShell>(L"CShell");
    return shell_.get();
  }
  Ref<IFrame> frame() {
    Ref<IFrame> made;
    EXPECT_HRESULT_SUCCEEDED(shell()->CreateFrame(10, 10, 120, 90, VARIANT_FALSE, KZ_BORDERSTYLE_NONE, made.put()));
    return made;
  }
  Ref<IImage> image() {
    Ref<IImage> made;
    EXPECT_HRESULT_SUCCEEDED(shell()->CreateImage(4, 4, 8, VARIANT_TRUE, 0, 0, 0, made.put()));
    return made;
  }
  Ref<IFontManager> fonts() {
    Ref<IFontManager> made;
    EXPECT_HRESULT_SUCCEEDED(shell()->get_FontManager(made.put()));
    return made;
  }
  Ref<IFileManager> files() { return created<IFileManager>(L"CFileManager"); }
  // A text that lives to the end of the test.
  BSTR text(const std::wstring& value) {
    // The fixture owns the string, so callers must not free it. When the vector grows it moves
    // only the owning pointers, not the strings, so earlier results stay valid.
    texts_.emplace_back(SysAllocString(value.c_str()));
    return texts_.back().get();
  }
  // A file of a few bytes in a folder of the test's own, both removed at the end.
  BSTR file() {
    // The first call writes the file; later calls only make another string with the same path.
    if (file_.empty()) {
      wchar_t temp[MAX_PATH] = {};
      GetTempPathW(MAX_PATH, temp);
      // The process id keeps test programs that run at the same time out of each other's folder.
      folder_ = std::wstring(temp) + L"kz_identity_" + std::to_wstring(GetCurrentProcessId());
      CreateDirectoryW(folder_.c_str(), nullptr);
      file_ = folder_ + L"\\bytes.txt";
      // Opened without sharing, so it has to be closed before another open of the same file can
      // succeed.
      HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD written = 0;
      WriteFile(h, "text\r\n", 6, &written, nullptr);
      CloseHandle(h);
    }
    return text(file_);
  }
  HANDLE open_file_handle() {
    // file() runs first, so OPEN_EXISTING finds the file. Call this once per test, because only
    // the latest handle is kept for TearDown to close.
    file_handle_ = CreateFileW(std::wstring(file()).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    return file_handle_;
  }

  Ref<IShell> shell_;
  std::wstring folder_, file_;
  HANDLE file_handle_ = INVALID_HANDLE_VALUE;
  // A BSTR must go back through SysFreeString; the default deleter would hand it to the wrong
  // allocator.
  struct BstrFree {
    void operator()(BSTR text) const { SysFreeString(text); }
  };
  std::vector<std::unique_ptr<OLECHAR, BstrFree>> texts_;
  // Memory for the BufferStream case. It sits in the fixture because the stream is given its
  // address and is still in use after the lambda that made it has returned.
  BYTE buffer_[16] = {};
};

struct MadeObject {
  const char* name;
  // Takes the fixture as an argument because the table is built before any fixture exists.
  std::function<Ref<IUnknown>(Made&)> make;
};

// GoogleTest calls this to print a parameter; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const MadeObject& made, std::ostream* out) { *out << made.name; }

// The object that call answers through its out-parameter, as IUnknown.
template <class I>
std::function<Ref<IUnknown>(Made&)> answered(std::function<HRESULT(Made&, I**)> call) {
  // call is captured by value, as the returned function is run long after answered has returned.
  // If the call fails, the result is normally empty and expect_identity stops at its null check.
  return [call](Made& m) {
    Ref<I> object;
    EXPECT_HRESULT_SUCCEEDED(call(m, object.put()));
    // detach hands the reference over to the new owner, so ~Ref does not release the object here.
    return Ref<IUnknown>(object.detach());
  };
}

// The test's file opened by one of the file manager's Open methods (an existing file kept).
template <class File>
std::function<Ref<IUnknown>(Made&)> opened(HRESULT (STDMETHODCALLTYPE IFileManager::*open)(BSTR, File**)) {
  // The temporary file manager lives until the end of the full expression, so it is still there
  // while its method runs.
  return answered<File>([open](Made& m, File** out) { return (m.files().get()->*open)(m.file(), out); });
}
template <class File>
std::function<Ref<IUnknown>(Made&)> opened(HRESULT (STDMETHODCALLTYPE IFileManager::*open)(BSTR, KZFileModeConstants,
                                                                                           File**)) {
  // For the Open methods that also take a mode. The compiler picks the overload from the method's
  // signature, so the table lists both kinds in the same form.
  return answered<File>(
      [open](Made& m, File** out) { return (m.files().get()->*open)(m.file(), kzFileModeOpen, out); });
}

class MadeObjects : public Made, public ::testing::WithParamInterface<MadeObject> {};

// Where a case goes through a temporary such as m.frame() or m.image(), that reference is dropped
// when the lambda returns. The identity check then runs on an object whose maker the test itself
// no longer holds.
const MadeObject kMadeObjects[] = {
    {"Frame", answered<IFrame>([](Made& m, IFrame** out) {
       return m.shell()->CreateFrame(10, 10, 120, 90, VARIANT_FALSE, KZ_BORDERSTYLE_NONE, out);
     })},
    {"RootWindow", answered<IWindow>([](Made& m, IWindow** out) { return m.frame()->get_window(out); })},
    {"FrameCanvas", answered<ICanvas>([](Made& m, ICanvas** out) { return m.frame()->get_canvas(out); })},
    {"Menu", answered<IMenu2>([](Made& m, IMenu2** out) { return m.frame()->get_Menu(out); })},
    {"Image", answered<IImage>(
                  [](Made& m, IImage** out) { return m.shell()->CreateImage(4, 4, 8, VARIANT_TRUE, 0, 0, 0, out); })},
    {"ImageCanvas", answered<ICanvas>([](Made& m, ICanvas** out) { return m.image()->GetCanvas(out); })},
    {"Palette", answered<IPalette>([](Made& m, IPalette** out) { return m.image()->get_Palette(out); })},
    {"Timer", answered<ITimer>([](Made& m, ITimer** out) { return m.shell()->CreateTimer(out); })},
    {"FontManager",
     answered<IFontManager>([](Made& m, IFontManager** out) { return m.shell()->get_FontManager(out); })},
    {"FontList", answered<IFontList>([](Made& m, IFontList** out) {
       return m.fonts()->GetFontList(-1, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, -1, -1, -1, out);
     })},
    {"CmfFoundry", answered<IFontFoundry>([](Made& m, IFontFoundry** out) {
       // The font handle comes from the image's own canvas, so the case needs no particular font
       // by name.
       long font = 0;
       Ref<ICanvas> canvas;
       EXPECT_HRESULT_SUCCEEDED(m.image()->GetCanvas(canvas.put()));
       EXPECT_HRESULT_SUCCEEDED(canvas->get_CurrentFont(&font));
       return m.fonts()->GetFoundryFromHandle(font, out);
     })},
    {"NativeFoundry", answered<IFontFoundry>([](Made& m, IFontFoundry** out) {
       return m.fonts()->GetFoundryFromHandle(0x02000000, out);
     })},
    {"SocketAddress", answered<ISocketAddress>([](Made& m, ISocketAddress** out) {
       return m.created<ISocketManager>(L"CSocketManager")->CreateSocketAddress(out);
     })},
    {"SocketServer", answered<ISocketServer>([](Made& m, ISocketServer** out) {
       return m.created<ISocketManager>(L"CSocketManager")->CreateSocketServer(out);
     })},
    {"DatagramSocket", answered<ISocket>([](Made& m, ISocket** out) {
       Ref<ISocketManager> manager = m.created<ISocketManager>(L"CSocketManager");
       Ref<ISocketAddress> address;
       EXPECT_HRESULT_SUCCEEDED(manager->CreateSocketAddress(address.put()));
       Ref<ISocketAddress_InetDatagram> datagram;
       // The datagram interface belongs to the same address object, so what is set through it
       // applies to the address that Connect receives below.
       EXPECT_HRESULT_SUCCEEDED(address->QueryInterface(IID_ISocketAddress_InetDatagram, datagram.put_void()));
       EXPECT_HRESULT_SUCCEEDED(datagram->SetDatagramAddress(m.text(L""), -1, -1));
       return manager->Connect(address.get(), 0, out);
     })},
    {"SerialPort",
     [](Made& m) -> Ref<IUnknown> {
       // Without the variable the result is an empty reference, which the test turns into a skip.
       const char* pair = std::getenv("KZ_SERIAL_PAIR");  // set by with_port_pair.sh
       if (!pair) return {};
       // Takes the text up to the first space: "A B" gives "A". Without a space, find returns the
       // end and the whole value is used.
       std::wstring first(pair, std::find(pair, pair + strlen(pair), ' '));
       // Capturing first by reference is fine here, as the function is called on the spot, while
       // first still exists.
       return answered<ISerialPort>([&](Made& m, ISerialPort** out) {
         return m.created<ISerialManager>(L"CSerialManager")->OpenPort(m.text(first), out);
       })(m);
     }},
    {"Tone", answered<ITone>([](Made& m, ITone** out) {
       return m.created<IAudioManager>(L"CAudioManager")->CreateTone(440, 10, out);
     })},
    {"AudioBuffer", answered<IAudioBuffer>([](Made& m, IAudioBuffer** out) {
       return m.created<IAudioManager>(L"CAudioManager")->CreateAudioBuffer(8000, 8, 1, 80, out);
     })},
    {"Locale", answered<ILocale>([](Made& m, ILocale** out) {
       return m.created<ILocalizationManager>(L"CLocalizationManager")->GetCurrentLocale(out);
     })},
    {"Directory", answered<IDirectory>([](Made& m, IDirectory** out) {
       // Called for its side effect: it creates the folder and sets folder_, which would otherwise
       // be empty.
       m.file();
       return m.files()->OpenDirectory(m.text(m.folder_), VARIANT_FALSE, out);
     })},
    {"BinaryReadable", opened(&IFileManager::OpenReadOnlyAsBinary)},
    {"BinaryWritable", opened(&IFileManager::OpenAsBinary)},
    {"TextReadable", opened(&IFileManager::OpenReadOnlyAsText)},
    {"TextWritable", opened(&IFileManager::OpenAsText)},
    {"UnicodeTextReadable", opened(&IFileManager::OpenReadOnlyAsTextUnicode)},
    {"UnicodeTextWritable", opened(&IFileManager::OpenAsTextUnicode)},
    {"MemoryMappedFile", answered<IMemoryMappedFile>([](Made& m, IMemoryMappedFile** out) {
       Ref<IFileManager2> manager;
       EXPECT_HRESULT_SUCCEEDED(m.files()->QueryInterface(IID_IFileManager2, manager.put_void()));
       return manager->OpenMapped(m.file(), out);
     })},
    {"BufferStream", answered<IBasicStream>([](Made& m, IBasicStream** out) {
       long address = static_cast<long>(reinterpret_cast<INT_PTR>(m.buffer_));
       return m.created<IPersistenceManager>(L"CPersistenceManager")
           ->CreateStreamFromBuffer(address, sizeof(m.buffer_), VARIANT_FALSE, out);
     })},
    {"FileHandleStream", answered<IBasicStream>([](Made& m, IBasicStream** out) {
       // The handle stays with the fixture, which closes it in TearDown after the stream's last
       // reference in the test body is gone.
       long handle = static_cast<long>(reinterpret_cast<INT_PTR>(m.open_file_handle()));
       return m.created<IWin32Persistence>(L"CWin32Persistence")->CreateFileStream(handle, out);
     })},
    {"AdaptorStream", answered<IBasicStream>([](Made& m, IBasicStream** out) {
       Ref<IStream> memory;
       // TRUE makes the memory go with the stream's last reference, so nothing has to be freed
       // here.
       EXPECT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put()));
       return m.created<IWin32Persistence>(L"CWin32Persistence")->CreateAdaptorStream(memory.get(), 0, out);
     })},
};

TEST_P(MadeObjects, KeepsItsIdentity) {
  Ref<IUnknown> object = GetParam().make(*this);
  // Only the serial port may be absent. For any other case an empty object goes on to
  // expect_identity and fails there.
  if (!object && std::string(GetParam().name) == "SerialPort") GTEST_SKIP() << "no serial port pair (KZ_SERIAL_PAIR)";
  expect_identity(object.get());
}

// Uses the case's name as the end of the test name, so one case can be run alone. Names in the
// table must therefore be unique and hold only characters that GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Every, MadeObjects, ::testing::ValuesIn(kMadeObjects),
                         [](const ::testing::TestParamInfo<MadeObject>& info) { return info.param.name; });

}  // namespace
