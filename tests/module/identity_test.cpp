// COM identity of every class: the classes of the table the module registered with the host,
// and the objects those classes make. Each object is asked for every interface of the type
// library, every interface the module's headers declare and the standard ones; from every
// interface it answers, it answers the same set with the same pointers (so QueryInterface is
// reflexive, symmetric and transitive) and the same IUnknown. A class with an internal interface
// answers IUnknown with it and tells its address through IClassInformation; a class without
// one answers IUnknown with its automation interface and has no IClassInformation.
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
  bool internal;  // declared by the module's headers, never seen by scripts
};

std::string narrow(const wchar_t* text) { return std::string(text, text + wcslen(text)); }

// Every interface of the module's type library.
void add_type_library_interfaces(std::vector<Candidate>& candidates) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(GetModuleHandleW(L"kzcore.dll"), path, MAX_PATH);
  Ref<ITypeLib> library;
  ASSERT_HRESULT_SUCCEEDED(LoadTypeLibEx(path, REGKIND_NONE, library.put()));
  for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    if (FAILED(library->GetTypeInfoType(i, &kind)) || (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH)) continue;
    Ref<ITypeInfo> info;
    ASSERT_HRESULT_SUCCEEDED(library->GetTypeInfo(i, info.put()));
    TYPEATTR* attr = nullptr;
    ASSERT_HRESULT_SUCCEEDED(info->GetTypeAttr(&attr));
    BSTR name = nullptr;
    library->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr);
    candidates.push_back({narrow(name ? name : L"?"), attr->guid, false});
    SysFreeString(name);
    info->ReleaseTypeAttr(attr);
  }
}

const std::vector<Candidate>& candidates() {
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
      made.push_back({narrow(declared.name), declared.iid, true});
    }
    // The type library and the standard list both name some interfaces (IClassInformation).
    std::vector<Candidate> unique;
    for (const Candidate& c : made) {
      auto same = [&](const Candidate& u) { return IsEqualIID(u.iid, c.iid); };
      if (std::none_of(unique.begin(), unique.end(), same)) unique.push_back(c);
    }
    return unique;
  }();
  return all;
}

ULONG references(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// The interfaces object answers, each with the pointer it gave (a reference held).
struct Answers {
  std::vector<const Candidate*> asked;
  std::vector<IUnknown*> pointers;  // null where not answered
  ~Answers() {
    for (IUnknown* p : pointers) {
      if (p) p->Release();
    }
  }
  IUnknown* of(const IID& iid) const {
    for (size_t i = 0; i < asked.size(); ++i) {
      if (IsEqualIID(asked[i]->iid, iid)) return pointers[i];
    }
    return nullptr;
  }
};

void ask_every_candidate(IUnknown* object, Answers& answers) {
  for (const Candidate& c : candidates()) {
    void* answer = reinterpret_cast<void*>(1);
    HRESULT hr = object->QueryInterface(c.iid, &answer);
    answers.asked.push_back(&c);
    if (SUCCEEDED(hr)) {
      EXPECT_NE(answer, nullptr) << c.name;
      answers.pointers.push_back(static_cast<IUnknown*>(answer));
    } else {
      EXPECT_EQ(hr, E_NOINTERFACE) << c.name;
      EXPECT_EQ(answer, nullptr) << c.name << ": a refused query leaves a null result";
      answers.pointers.push_back(nullptr);
    }
  }
}

void expect_identity(IUnknown* object) {
  ASSERT_NE(object, nullptr);
  ULONG before = references(object);
  {
    Answers answers;
    ask_every_candidate(object, answers);
    IUnknown* identity = answers.of(IID_IUnknown);
    ASSERT_NE(identity, nullptr);

    // From each interface it answers, the object answers the same.
    for (size_t i = 0; i < answers.asked.size(); ++i) {
      IUnknown* from = answers.pointers[i];
      if (!from) continue;
      for (size_t j = 0; j < answers.asked.size(); ++j) {
        void* again = nullptr;
        HRESULT hr = from->QueryInterface(answers.asked[j]->iid, &again);
        EXPECT_EQ(again, answers.pointers[j])
            << answers.asked[j]->name << " asked of " << answers.asked[i]->name << " (0x" << std::hex << hr << ")";
        if (again) static_cast<IUnknown*>(again)->Release();
      }
    }

    std::vector<IUnknown*> internals;
    for (size_t i = 0; i < answers.asked.size(); ++i) {
      if (answers.asked[i]->internal && answers.pointers[i]) internals.push_back(answers.pointers[i]);
    }
    IUnknown* information = answers.of(IID_IClassInformation);
    if (!internals.empty()) {
      EXPECT_TRUE(std::find(internals.begin(), internals.end(), identity) != internals.end())
          << "IUnknown answers the internal interface";
      ASSERT_NE(information, nullptr) << "a class with an internal interface answers IClassInformation";
      long address = 0;
      ASSERT_HRESULT_SUCCEEDED(static_cast<IClassInformation*>(information)->GetThis(&address));
      EXPECT_EQ(reinterpret_cast<IUnknown*>(static_cast<INT_PTR>(address)), identity)
          << "GetThis gives the internal interface";
    } else {
      EXPECT_EQ(information, nullptr) << "IClassInformation without an internal interface";
      if (IUnknown* automation = answers.of(IID_IDispatch)) {
        EXPECT_EQ(identity, automation) << "IUnknown answers the automation interface";
      }
    }
  }
  EXPECT_EQ(references(object), before) << "each answer took one reference";
}

TEST_F(ModuleTest, EveryClassOfTheTableKeepsItsIdentity) {
  ASSERT_FALSE(host_.runtime()->classes().empty());
  for (const auto& registered : host_.runtime()->classes()) {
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
  void TearDown() override {
    if (file_handle_ != INVALID_HANDLE_VALUE) CloseHandle(file_handle_);
    if (!file_.empty()) DeleteFileW(file_.c_str());
    if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
  }

  template <class I>
  Ref<I> created(const wchar_t* name) {
    Ref<I> object;
    EXPECT_HRESULT_SUCCEEDED(host_.create(name, object.put())) << narrow(name);
    return object;
  }
  // Held to the end: the frames live as long as their shell.
  IShell* shell() {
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
  // A file of a few bytes in a folder of the test's own, both removed at the end.
  BSTR file() {
    if (file_.empty()) {
      wchar_t temp[MAX_PATH] = {};
      GetTempPathW(MAX_PATH, temp);
      folder_ = std::wstring(temp) + L"kz_identity_" + std::to_wstring(GetCurrentProcessId());
      CreateDirectoryW(folder_.c_str(), nullptr);
      file_ = folder_ + L"\\bytes.txt";
      HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD written = 0;
      WriteFile(h, "text\r\n", 6, &written, nullptr);
      CloseHandle(h);
    }
    text_.reset(SysAllocString(file_.c_str()));
    return text_.get();
  }
  HANDLE open_file_handle() {
    file_handle_ = CreateFileW(std::wstring(file()).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    return file_handle_;
  }

  Ref<IShell> shell_;
  std::wstring folder_, file_;
  HANDLE file_handle_ = INVALID_HANDLE_VALUE;
  struct BstrFree {
    void operator()(BSTR text) const { SysFreeString(text); }
  };
  std::unique_ptr<OLECHAR, BstrFree> text_;
  BYTE buffer_[16] = {};
};

struct MadeObject {
  const char* name;
  std::function<Ref<IUnknown>(Made&)> make;
};

void PrintTo(const MadeObject& made, std::ostream* out) { *out << made.name; }

// An object answered through an out-parameter, as IUnknown.
template <class I>
Ref<IUnknown> as_unknown(Ref<I> object) {
  return Ref<IUnknown>(object.detach());
}

class MadeObjects : public Made, public ::testing::WithParamInterface<MadeObject> {};

const MadeObject kMadeObjects[] = {
    {"Frame", [](Made& m) { return as_unknown(m.frame()); }},
    {"RootWindow",
     [](Made& m) {
       Ref<IWindow> window;
       EXPECT_HRESULT_SUCCEEDED(m.frame()->get_window(window.put()));
       return as_unknown(window);
     }},
    {"FrameCanvas",
     [](Made& m) {
       Ref<ICanvas> canvas;
       EXPECT_HRESULT_SUCCEEDED(m.frame()->get_canvas(canvas.put()));
       return as_unknown(canvas);
     }},
    {"Menu",
     [](Made& m) {
       Ref<IMenu2> menu;
       EXPECT_HRESULT_SUCCEEDED(m.frame()->get_Menu(menu.put()));
       return as_unknown(menu);
     }},
    {"Image", [](Made& m) { return as_unknown(m.image()); }},
    {"ImageCanvas",
     [](Made& m) {
       Ref<ICanvas> canvas;
       EXPECT_HRESULT_SUCCEEDED(m.image()->GetCanvas(canvas.put()));
       return as_unknown(canvas);
     }},
    {"Palette",
     [](Made& m) {
       Ref<IPalette> palette;
       EXPECT_HRESULT_SUCCEEDED(m.image()->get_Palette(palette.put()));
       return as_unknown(palette);
     }},
    {"Timer",
     [](Made& m) {
       Ref<ITimer> timer;
       EXPECT_HRESULT_SUCCEEDED(m.shell()->CreateTimer(timer.put()));
       return as_unknown(timer);
     }},
    {"FontManager", [](Made& m) { return as_unknown(m.fonts()); }},
    {"FontList",
     [](Made& m) {
       Ref<IFontList> list;
       EXPECT_HRESULT_SUCCEEDED(
           m.fonts()->GetFontList(-1, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, -1, -1, -1, list.put()));
       return as_unknown(list);
     }},
    {"CmfFoundry",
     [](Made& m) {
       long font = 0;
       Ref<ICanvas> canvas;
       EXPECT_HRESULT_SUCCEEDED(m.image()->GetCanvas(canvas.put()));
       EXPECT_HRESULT_SUCCEEDED(canvas->get_CurrentFont(&font));
       Ref<IFontFoundry> foundry;
       EXPECT_HRESULT_SUCCEEDED(m.fonts()->GetFoundryFromHandle(font, foundry.put()));
       return as_unknown(foundry);
     }},
    {"NativeFoundry",
     [](Made& m) {
       Ref<IFontFoundry> foundry;
       EXPECT_HRESULT_SUCCEEDED(m.fonts()->GetFoundryFromHandle(0x02000000, foundry.put()));
       return as_unknown(foundry);
     }},
    {"SocketAddress",
     [](Made& m) {
       Ref<ISocketAddress> address;
       EXPECT_HRESULT_SUCCEEDED(m.created<ISocketManager>(L"CSocketManager")->CreateSocketAddress(address.put()));
       return as_unknown(address);
     }},
    {"SocketServer",
     [](Made& m) {
       Ref<ISocketServer> server;
       EXPECT_HRESULT_SUCCEEDED(m.created<ISocketManager>(L"CSocketManager")->CreateSocketServer(server.put()));
       return as_unknown(server);
     }},
    {"DatagramSocket",
     [](Made& m) {
       Ref<ISocketManager> manager = m.created<ISocketManager>(L"CSocketManager");
       Ref<ISocketAddress> address;
       EXPECT_HRESULT_SUCCEEDED(manager->CreateSocketAddress(address.put()));
       Ref<ISocketAddress_InetDatagram> datagram;
       EXPECT_HRESULT_SUCCEEDED(address->QueryInterface(IID_ISocketAddress_InetDatagram, datagram.put_void()));
       BSTR none = SysAllocString(L"");
       EXPECT_HRESULT_SUCCEEDED(datagram->SetDatagramAddress(none, -1, -1));
       SysFreeString(none);
       Ref<ISocket> socket;
       EXPECT_HRESULT_SUCCEEDED(manager->Connect(address.get(), 0, socket.put()));
       return as_unknown(socket);
     }},
    {"SerialPort",
     [](Made& m) -> Ref<IUnknown> {
       const char* pair = std::getenv("KZ_SERIAL_PAIR");  // set by with_port_pair.sh
       if (!pair) return {};
       std::string first(pair, std::find(pair, pair + strlen(pair), ' '));
       std::wstring name(first.begin(), first.end());
       BSTR text = SysAllocString(name.c_str());
       Ref<ISerialPort> port;
       EXPECT_HRESULT_SUCCEEDED(m.created<ISerialManager>(L"CSerialManager")->OpenPort(text, port.put()));
       SysFreeString(text);
       return as_unknown(port);
     }},
    {"Tone",
     [](Made& m) {
       Ref<ITone> tone;
       EXPECT_HRESULT_SUCCEEDED(m.created<IAudioManager>(L"CAudioManager")->CreateTone(440, 10, tone.put()));
       return as_unknown(tone);
     }},
    {"AudioBuffer",
     [](Made& m) {
       Ref<IAudioBuffer> buffer;
       EXPECT_HRESULT_SUCCEEDED(
           m.created<IAudioManager>(L"CAudioManager")->CreateAudioBuffer(8000, 8, 1, 80, buffer.put()));
       return as_unknown(buffer);
     }},
    {"Locale",
     [](Made& m) {
       Ref<ILocale> locale;
       EXPECT_HRESULT_SUCCEEDED(
           m.created<ILocalizationManager>(L"CLocalizationManager")->GetCurrentLocale(locale.put()));
       return as_unknown(locale);
     }},
    {"Directory",
     [](Made& m) {
       m.file();
       BSTR folder = SysAllocString(m.folder_.c_str());
       Ref<IDirectory> directory;
       EXPECT_HRESULT_SUCCEEDED(
           m.created<IFileManager>(L"CFileManager")->OpenDirectory(folder, VARIANT_FALSE, directory.put()));
       SysFreeString(folder);
       return as_unknown(directory);
     }},
    {"BinaryReadable",
     [](Made& m) {
       Ref<IFileBinaryReadable> file;
       EXPECT_HRESULT_SUCCEEDED(m.created<IFileManager>(L"CFileManager")->OpenReadOnlyAsBinary(m.file(), file.put()));
       return as_unknown(file);
     }},
    {"BinaryWritable",
     [](Made& m) {
       Ref<IFileBinaryWritable> file;
       EXPECT_HRESULT_SUCCEEDED(
           m.created<IFileManager>(L"CFileManager")->OpenAsBinary(m.file(), kzFileModeOpen, file.put()));
       return as_unknown(file);
     }},
    {"TextReadable",
     [](Made& m) {
       Ref<IFileTextReadable> file;
       EXPECT_HRESULT_SUCCEEDED(m.created<IFileManager>(L"CFileManager")->OpenReadOnlyAsText(m.file(), file.put()));
       return as_unknown(file);
     }},
    {"TextWritable",
     [](Made& m) {
       Ref<IFileTextWritable> file;
       EXPECT_HRESULT_SUCCEEDED(
           m.created<IFileManager>(L"CFileManager")->OpenAsText(m.file(), kzFileModeOpen, file.put()));
       return as_unknown(file);
     }},
    {"UnicodeTextReadable",
     [](Made& m) {
       Ref<IFileTextUnicodeReadable> file;
       EXPECT_HRESULT_SUCCEEDED(
           m.created<IFileManager>(L"CFileManager")->OpenReadOnlyAsTextUnicode(m.file(), file.put()));
       return as_unknown(file);
     }},
    {"UnicodeTextWritable",
     [](Made& m) {
       Ref<IFileTextUnicodeWritable> file;
       EXPECT_HRESULT_SUCCEEDED(
           m.created<IFileManager>(L"CFileManager")->OpenAsTextUnicode(m.file(), kzFileModeOpen, file.put()));
       return as_unknown(file);
     }},
    {"MemoryMappedFile",
     [](Made& m) {
       Ref<IFileManager2> manager;
       EXPECT_HRESULT_SUCCEEDED(m.created<IFileManager>(L"CFileManager")->QueryInterface(IID_IFileManager2,
                                                                                          manager.put_void()));
       Ref<IMemoryMappedFile> file;
       EXPECT_HRESULT_SUCCEEDED(manager->OpenMapped(m.file(), file.put()));
       return as_unknown(file);
     }},
    {"BufferStream",
     [](Made& m) {
       Ref<IBasicStream> stream;
       long address = static_cast<long>(reinterpret_cast<INT_PTR>(m.buffer_));
       EXPECT_HRESULT_SUCCEEDED(m.created<IPersistenceManager>(L"CPersistenceManager")
                                    ->CreateStreamFromBuffer(address, sizeof(m.buffer_), VARIANT_FALSE, stream.put()));
       return as_unknown(stream);
     }},
    {"FileHandleStream",
     [](Made& m) {
       Ref<IBasicStream> stream;
       long handle = static_cast<long>(reinterpret_cast<INT_PTR>(m.open_file_handle()));
       EXPECT_HRESULT_SUCCEEDED(
           m.created<IWin32Persistence>(L"CWin32Persistence")->CreateFileStream(handle, stream.put()));
       return as_unknown(stream);
     }},
    {"AdaptorStream",
     [](Made& m) {
       Ref<IStream> memory;
       EXPECT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put()));
       Ref<IBasicStream> stream;
       EXPECT_HRESULT_SUCCEEDED(
           m.created<IWin32Persistence>(L"CWin32Persistence")->CreateAdaptorStream(memory.get(), 0, stream.put()));
       return as_unknown(stream);
     }},
};

TEST_P(MadeObjects, KeepsItsIdentity) {
  Ref<IUnknown> object = GetParam().make(*this);
  if (!object && std::string(GetParam().name) == "SerialPort") GTEST_SKIP() << "no serial port pair (KZ_SERIAL_PAIR)";
  expect_identity(object.get());
}

INSTANTIATE_TEST_SUITE_P(Every, MadeObjects, ::testing::ValuesIn(kMadeObjects),
                         [](const ::testing::TestParamInfo<MadeObject>& info) { return info.param.name; });

}  // namespace
