/*
 * Takes one script from its file to the process's exit code. The text is read and checked, an
 * engine is created, and recording or replay starts before any of the script runs. The body then
 * runs to its end inside a single call, with errors reaching the outcome through the site and
 * events reaching handlers through the connections. After that the session, the connections, the
 * last picture and the engine are wound up in a fixed order, because the script's objects must
 * outlive the picture. The outcome shared by these parts decides the exit code.
 */
#include "host/kzrun/script_runner.h"

#include "host/kzrun/console_output.h"
#include "host/kzrun/error_text.h"
#include "host/kzrun/last_picture.h"
#include "host/kzrun/host_object.h"
#include "host/kzrun/script_constants.h"
#include "host/kzrun/script_engine.h"
#include "host/kzrun/script_file.h"
#include "host/kzrun/wscript.h"

namespace kzrun {

namespace {

// A null module means the running program itself. The result is empty when the call fails (0) or
// the path fills the buffer (MAX_PATH), so a cut-off path is never returned.
std::wstring file_of(HMODULE module) {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, n < MAX_PATH ? n : 0);
}

// The constants of the runner's own type library and of the module's, but for the
// names the script declares itself.
kz::Ref<IDispatch> make_constants(bool* bodyEnded, const ScriptText& text) {
  kz::Ref<ScriptConstants> constants = kz::make_self<ScriptConstants>(bodyEnded);
  if (!constants) return kz::Ref<IDispatch>();
  constants->add_library_of(file_of(nullptr));
  // Finds the module only if it is already loaded. Its library comes second, so a name both
  // libraries define keeps the runner's value.
  if (HMODULE module = GetModuleHandleW(L"kzcore.dll")) constants->add_library_of(file_of(module));
  for (const std::wstring& name : text.declared_names()) constants->hide(name);
  return kz::Ref<IDispatch>::share(constants.get());
}

}  // namespace

bool ScriptRunner::refuse_unreadable(const ScriptText& text) {
  TextPosition at;
  if (!text.find_stray_hash(&at)) return false;
  write_error_line(command_.full_path() + L"(" + std::to_wstring(at.line + 1) + L", " + std::to_wstring(at.column + 1) +
                   L") compilation error: Syntax error: '#' does not open a date literal such as #1/31/2024#");
  return true;
}

bool ScriptRunner::start_session() {
  std::wstring why;
  if (!command_.record_path().empty()) why = recorder_.start(command_.record_path(), command_.name());
  if (!why.empty()) {
    write_error_line(L"kzrun: --record: " + why);
    return false;
  }
  if (!command_.replay_path().empty()) why = player_.start(command_.replay_path());
  if (!why.empty()) {
    write_error_line(L"kzrun: --replay: " + why);
    return false;
  }
  return true;
}

int ScriptRunner::run() {
  std::wstring source;
  std::wstring problem = read_script_file(command_.path(), &source);
  if (!problem.empty()) {
    write_error_line(L"kzrun: " + problem);
    return 1;
  }
  ScriptText text(std::move(source));
  if (refuse_unreadable(text)) return 1;
  kz::Ref<IActiveScript> engine;
  HRESULT hr = create_script_engine(engine.put());
  if (FAILED(hr)) {
    write_error_line(L"kzrun: cannot start the VBScript engine: " + error_description(hr));
    return 1;
  }
  // Started only once the engine exists, so a run that fails earlier begins no recording or
  // replay.
  if (!start_session()) return 1;
  hr = execute(engine.get(), text);
  deadline_.end_run();
  // Input after the body reaches nothing: the session ends with it.
  recorder_.stop();
  // Text from the player fails the run even when the script itself reached its end.
  std::wstring unplayed = player_.stop();
  if (!unplayed.empty()) {
    write_error_line(L"kzrun: --replay: " + unplayed);
    outcome_.fail();
  }
  // The body has ended: events still queued (a held key, a late paint) reach no handler,
  // whether or not a picture is taken. The script's objects (and so its frames) live
  // until the engine closes.
  connections_.disconnect_all();
  connections_.attach(nullptr);
  if (!command_.capture_path().empty() || !command_.expected_picture().empty()) {
    switch (take_last_picture(catalog_, command_)) {
      case LastPicture::taken: break;
      case LastPicture::failed: outcome_.fail(); break;
      case LastPicture::differs: outcome_.differ(); break;
    }
  }
  // The global object belongs to the engine, so this reference is dropped before the engine
  // closes.
  global_.reset();
  engine->Close();
  // A script error makes the engine's calls fail too, but the site has then reported it and
  // stopped the outcome; only a failure nobody has told of is written here.
  if (FAILED(hr) && !outcome_.stopped()) {
    write_error_line(L"kzrun: " + command_.full_path() + L" did not run: " + error_description(hr));
    outcome_.fail();
  } else if (SUCCEEDED(hr) && !outcome_.stopped() && !body_ended_) {
    write_error_line(L"kzrun: " + command_.full_path() +
                     L" stopped before its end without an error: the script engine could not read all of it");
    outcome_.fail();
  }
  return outcome_.exit_code();
}

HRESULT ScriptRunner::execute(IActiveScript* engine, const ScriptText& text) {
  kz::Ref<IActiveScriptParse> parser;
  HRESULT hr = engine->QueryInterface(__uuidof(IActiveScriptParse), parser.put_void());
  if (FAILED(hr)) return hr;
  ScriptSite::NamedItems items = {
      {L"WScript", kz::make_as<IDispatch, WScript>(command_, catalog_, connections_, outcome_), SCRIPTITEM_ISVISIBLE},
      {L"Host", kz::make_as<IDispatch, HostObject>(blocks_, catalog_), SCRIPTITEM_ISVISIBLE},
      {L"KZRunConstants", make_constants(&body_ended_, text), SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS}};
  // Null objects from the list above are caught in prepare, before the engine learns any name.
  if (FAILED(hr = prepare(engine, parser.get(), items, text))) return hr;
  if (FAILED(hr = engine->GetScriptDispatch(nullptr, global_.put()))) return hr;
  connections_.attach(global_.get());
  // The appended statement tells a script that ran to its end from one the engine
  // stopped reading early; it follows the last line, so line numbers stay as written.
  std::wstring whole = text.text() + L"\r\n" + ScriptConstants::kEndStatement + L"\r\n";
  EXCEPINFO exception{};
  hr = parser->ParseScriptText(whole.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &exception);
  // Freed whether or not parsing succeeded; SysFreeString accepts the null left where nothing was
  // filled in.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  if (FAILED(hr)) return hr;
  // Parsing only queued the text; this change of state runs the body, so it returns after the last
  // statement or the error that ended it.
  return engine->SetScriptState(SCRIPTSTATE_CONNECTED);
}

HRESULT ScriptRunner::prepare(IActiveScript* engine, IActiveScriptParse* parser, const ScriptSite::NamedItems& items,
                              const ScriptText& text) {
  for (const ScriptSite::NamedItem& item : items) {
    if (!item.object) return E_OUTOFMEMORY;
  }
  kz::Ref<IActiveScriptSite> site =
      kz::make_as<IActiveScriptSite, ScriptSite>(command_, items, outcome_, text, global_);
  if (!site) return E_OUTOFMEMORY;
  HRESULT hr = engine->SetScriptSite(site.get());
  if (SUCCEEDED(hr)) hr = parser->InitNew();
  for (const ScriptSite::NamedItem& item : items) {
    // Registers only the name; the engine asks the site's GetItemInfo for the object. After a
    // first failure the remaining items are skipped and that failure is returned.
    if (SUCCEEDED(hr)) hr = engine->AddNamedItem(item.name, item.flags);
  }
  return hr;
}

}  // namespace kzrun
