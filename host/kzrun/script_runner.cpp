#include "host/kzrun/script_runner.h"

#include "host/kzrun/console_output.h"
#include "host/kzrun/frame_capture.h"
#include "host/kzrun/host_object.h"
#include "host/kzrun/script_file.h"
#include "host/kzrun/wscript.h"

namespace kzrun {

namespace {

HRESULT create_engine(IActiveScript** engine) {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"VBScript", &clsid);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript),
                          reinterpret_cast<void**>(engine));
}

}  // namespace

int ScriptRunner::run() {
  std::wstring text;
  std::wstring problem = read_script_file(command_.path(), &text);
  if (!problem.empty()) {
    write_error_line(L"kzrun: " + problem);
    return 1;
  }
  kz::Ref<IActiveScript> engine;
  HRESULT hr = create_engine(engine.put());
  if (FAILED(hr)) {
    write_error_line(L"kzrun: cannot start the VBScript engine (" + hresult_text(hr) + L")");
    return 1;
  }
  hr = execute(engine.get(), text);
  // The script's objects (and so its frames) live until the engine closes.
  if (!command_.capture_path().empty() && !capture_current_frame(catalog_, command_.capture_path())) outcome_.fail();
  // Sinks hold the script's global object: drop them before the engine goes.
  connections_.disconnect_all();
  connections_.attach(nullptr);
  engine->Close();
  if (FAILED(hr) && !outcome_.stopped()) {
    write_error_line(L"kzrun: " + command_.full_path() + L" did not run (" + hresult_text(hr) + L")");
    outcome_.fail();
  }
  return outcome_.exit_code();
}

HRESULT ScriptRunner::execute(IActiveScript* engine, const std::wstring& text) {
  kz::Ref<IActiveScriptParse> parser;
  HRESULT hr = engine->QueryInterface(__uuidof(IActiveScriptParse), parser.put_void());
  if (FAILED(hr)) return hr;
  ScriptSite::NamedItems items = {
      {L"WScript", make<IDispatch, WScript>(command_, catalog_, connections_, outcome_)},
      {L"Host", make<IDispatch, HostObject>(blocks_)}};
  if (FAILED(hr = prepare(engine, parser.get(), items))) return hr;
  kz::Ref<IDispatch> global;
  if (FAILED(hr = engine->GetScriptDispatch(nullptr, global.put()))) return hr;
  connections_.attach(global.get());
  EXCEPINFO exception{};
  hr = parser->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &exception);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  if (FAILED(hr)) return hr;
  return engine->SetScriptState(SCRIPTSTATE_CONNECTED);
}

HRESULT ScriptRunner::prepare(IActiveScript* engine, IActiveScriptParse* parser, const ScriptSite::NamedItems& items) {
  for (const ScriptSite::NamedItem& item : items) {
    if (!item.object) return E_OUTOFMEMORY;
  }
  kz::Ref<IActiveScriptSite> site = make<IActiveScriptSite, ScriptSite>(command_, items, outcome_);
  if (!site) return E_OUTOFMEMORY;
  HRESULT hr = engine->SetScriptSite(site.get());
  if (SUCCEEDED(hr)) hr = parser->InitNew();
  for (const ScriptSite::NamedItem& item : items) {
    if (SUCCEEDED(hr)) hr = engine->AddNamedItem(item.name, SCRIPTITEM_ISVISIBLE);
  }
  return hr;
}

}  // namespace kzrun
