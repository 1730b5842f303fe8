/*
 * Turns the command line into a request and the settings that belong to it. parse walks the words
 * once from left to right, and take_value fetches an option's value and moves the index past it.
 * Wherever parse returns Mistake, mistake_ holds the reason. Help and Styles are returned at once,
 * so the words after them are not looked at. The full path is worked out last, for Run alone, and
 * name() depends on it.
 */
#include "host/kzrun/script_command.h"

#include <windows.h>

#include "host/kzrun/looks.h"

namespace kzrun {

namespace {

bool is_help(const std::wstring& a) { return a == L"--help" || a == L"-h" || a == L"/?"; }

bool ends_with(const std::wstring& text, const std::wstring& end) {
  // The size test comes first, as a shorter text would put the pointer before its start. Case is
  // ignored, so "APP.VBS" ends with ".vbs".
  return text.size() >= end.size() && _wcsicmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// Whole seconds, six digits at most (eleven days), so that their milliseconds fit a wait.
bool read_seconds(const std::wstring& text, unsigned long* seconds) {
  // A seventh digit would allow 9,999,999 seconds, whose 9,999,999,000 milliseconds do not fit in
  // 32 bits.
  if (text.empty() || text.size() > 6) return false;
  unsigned long value = 0;
  for (wchar_t c : text) {
    // Signs, spaces and fractions are refused too. *seconds is written after the loop, so a
    // refused text leaves the caller's value alone.
    if (c < L'0' || c > L'9') return false;
    // "90" gives 0 * 10 + 9 = 9, then 9 * 10 + 0 = 90.
    value = value * 10 + static_cast<unsigned long>(c - L'0');
  }
  *seconds = value;
  return true;
}

}  // namespace

const wchar_t* ScriptCommand::usage() {
  return L"usage: kzrun [--capture FILE.bmp] [--expect-capture GOLDEN.bmp] [--style NAME] [--record SESSION.vbs]"
         L" [--replay SESSION.vbs] [--timeout SECONDS] SCRIPT [ARGS...] [-- ARGS...]";
}

std::wstring ScriptCommand::help() {
  // Built at each call because the names of the looks are inserted. The texts here repeat what is
  // decided elsewhere: the exit codes 3 and 124 are RunOutcome::kDiffers and kTimedOutExitCode,
  // and the options are those parse tests for, so they must change together.
  return std::wstring(usage()) + L"\n"
         L"\n"
         L"Runs the VBScript application SCRIPT against the kzcore.dll beside kzrun.exe. The script\n"
         L"gets a WScript object (Echo, Quit, Sleep, Arguments, ScriptName, CreateObject,\n"
         L"ConnectObject, DisconnectObject) and a Host object that lends memory blocks and sends\n"
         L"pointer and key input to the current frame.\n"
         L"\n"
         L"Options, before or after SCRIPT:\n"
         L"  --capture FILE.bmp  when the script ends, write the current frame's pixels to FILE.bmp\n"
         L"  --expect-capture GOLDEN.bmp\n"
         L"                      when the script ends, compare the current frame with GOLDEN.bmp: a\n"
         L"                      frame that differs makes the exit code 3, and the differences go to\n"
         L"                      NAME.diff.bmp beside the frame's picture (the --capture file, or\n"
         L"                      GOLDEN.actual.bmp beside GOLDEN.bmp, which is removed when they match)\n"
         L"  --style NAME        run in that look: " + look_names() + L", or a display style code\n"
         L"                      of up to three digits (the module reads it as a run-time sets it:\n"
         L"                      an execution context and the style variable)\n"
         L"  --styles            the looks, one a line: name, style code, the usual screen, what\n"
         L"  --record SESSION.vbs\n"
         L"                      write the pointer and key input the current frame is given (at a\n"
         L"                      real display) to SESSION.vbs: Host calls with WScript.Sleep between\n"
         L"  --replay SESSION.vbs\n"
         L"                      give the current frame that input again while the application's\n"
         L"                      loop runs; a step that cannot be posted fails the run\n"
         L"  --timeout SECONDS   stop a run that has not ended after SECONDS (exit code 124), with\n"
         L"                      the picture of the window active then when --capture asks for one;\n"
         L"                      0, the default, for none\n"
         L"  --help, -h, /?      this text\n"
         L"  --                  everything after it goes to the script, options included\n"
         L"\n"
         L"ARGS reach the script as WScript.Arguments. Before SCRIPT an option kzrun does not know\n"
         L"is refused; after SCRIPT it is one of the script's arguments.\n"
         L"\n"
         L"Exit code: the code of WScript.Quit; 0 when the script ran to its end; 1 after a script\n"
         L"error, or when the script or the module cannot be read; 2 for a command line kzrun\n"
         L"cannot use; 3 when the last frame is not the --expect-capture picture; 124 when --timeout\n"
         L"stopped the run.\n"
         L"\n"
         L"From the project's folder: ./kz run [--capture FILE.bmp] [--style NAME] [--screen WxH]\n"
         L"[--timeout SECONDS] SCRIPT [ARGS...]";
}

bool ScriptCommand::take_value(const std::vector<std::wstring>& argv, size_t* i, const std::wstring& what,
                               std::wstring* value) {
  // Any next word is taken as the value, even one that looks like an option; just the end of the
  // line and "--" are refused.
  if (*i + 1 >= argv.size() || argv[*i + 1] == L"--") {
    mistake_ = argv[*i] + L" needs " + what;
    return false;
  }
  *value = argv[++*i];
  return true;
}

ScriptCommand::Request ScriptCommand::parse(const std::vector<std::wstring>& argv) {
  // The runner's options may come before or after the script; "--" hands everything
  // after it to the script unchanged.
  bool options = true;
  // Starts at 1, as argv[0] is the program itself.
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::wstring& a = argv[i];
    // Only the first "--" is consumed. With options now false every later word falls through to
    // the last two branches, so a second "--" or a "--capture" reaches the script as it stands.
    if (options && a == L"--") {
      options = false;
    } else if (options && is_help(a)) {
      return Request::Help;
    } else if (options && a == L"--styles") {
      return Request::Styles;
    } else if (options && a == L"--capture") {
      // An option given twice keeps its last value, since each one overwrites the member.
      if (!take_value(argv, &i, L"the file name of the picture (FILE.bmp)", &capture_path_)) return Request::Mistake;
    } else if (options && a == L"--expect-capture") {
      if (!take_value(argv, &i, L"the golden picture (GOLDEN.bmp)", &expected_picture_)) return Request::Mistake;
    } else if (options && a == L"--record") {
      if (!take_value(argv, &i, L"the file for the session (SESSION.vbs)", &record_path_)) return Request::Mistake;
    } else if (options && a == L"--replay") {
      if (!take_value(argv, &i, L"the session to play (SESSION.vbs)", &replay_path_)) return Request::Mistake;
    } else if (options && a == L"--style") {
      if (!take_value(argv, &i, L"the name of a look (" + look_names() + L") or a style code", &style_text_)) {
        return Request::Mistake;
      }
      // Checked while parsing, so an unknown look is reported before anything runs.
      if (!style_of(style_text_, &style_)) {
        mistake_ = L"unknown style " + style_text_ + L"; the styles are " + look_names() +
                   L", or a display style code of up to three digits";
        return Request::Mistake;
      }
    } else if (options && a == L"--timeout") {
      std::wstring seconds;
      if (!take_value(argv, &i, L"a number of seconds (0: none)", &seconds)) return Request::Mistake;
      if (!read_seconds(seconds, &timeout_seconds_)) {
        mistake_ = L"--timeout needs a number of seconds (0: none), not " + seconds;
        return Request::Mistake;
      }
    } else if (options && path_.empty() && a.size() > 1 && a[0] == L'-') {
      // Comes after all known options and applies while no script has been named. A lone "-"
      // passes as a script name, and after "--" a script's name may start with a dash.
      mistake_ = L"unknown option " + a;
      return Request::Mistake;
    } else if (path_.empty()) {
      // The first word that is no option is the script; the branch below collects the later ones
      // in order.
      path_ = a;
    } else {
      arguments_.push_back(a);
    }
  }
  // Also reached when an option swallowed the script's name as its value, which the hint below
  // explains for --capture.
  if (path_.empty()) {
    mistake_ = L"no script to run";
    // "kzrun --capture app.vbs": the script was taken for the picture.
    if (ends_with(capture_path_, L".vbs") || ends_with(capture_path_, L".js"))
      mistake_ += L" (--capture took " + capture_path_ + L" for the picture's file name)";
    return Request::Mistake;
  }
  // Asked with no buffer, the function returns the size needed, with the terminating null. It does
  // not check that the file exists, so a missing script is not noticed here. The result is
  // absolute, so a later change of the current folder does not affect it.
  DWORD chars = GetFullPathNameW(path_.c_str(), 0, nullptr, nullptr);
  if (chars == 0) {
    // Falls back to the path as typed, leaving any error to whoever opens the file.
    full_path_ = path_;
    return Request::Run;
  }
  full_path_.resize(chars);
  chars = GetFullPathNameW(path_.c_str(), chars, full_path_.data(), nullptr);
  // The second call returns the length without the null: for "C:\a.vbs" first 9, then 8. Without
  // this resize the path, and the name taken from it, would end in a null character.
  full_path_.resize(chars);
  return Request::Run;
}

std::wstring ScriptCommand::name() const {
  size_t slash = full_path_.find_last_of(L"\\/");
  // A path without a slash, possible after the fallback in parse, is the name already.
  return slash == std::wstring::npos ? full_path_ : full_path_.substr(slash + 1);
}

}  // namespace kzrun
