#pragma once
// What the runner reads in a script's own text, where the engine says too little: the
// statement at an error's line, the objects named in it, the names the script declares and
// its procedures, whether it asks for Option Explicit, and a '#' the engine would silently
// stop at.
#include <functional>
#include <string>
#include <vector>

namespace kzrun {

struct MemberUse {
  std::wstring object;  // the name before the dot, as written
  std::wstring member;
  bool continues = false;  // more of the chain follows (a.member.other)
};

struct TextPosition {
  unsigned line = 0;  // from 0
  unsigned column = 0;
};

class ScriptText {
 public:
  explicit ScriptText(std::wstring text);

  const std::wstring& text() const { return text_; }
  // Line index from 0; empty past the end.
  std::wstring line(unsigned index) const;
  unsigned line_count() const { return static_cast<unsigned>(line_starts_.size()); }
  bool explicit_names() const { return explicit_names_; }
  // True when the script declares name as a Sub, Function, Property or Class: reading
  // such a name runs the script's code, or is no value at all.
  bool names_procedure(const std::wstring& name) const;

  // The names the script declares itself (Const, Dim, ReDim, Private, Public, Sub,
  // Function, Class, Property), which take the place of a type library's constant.
  std::vector<std::wstring> declared_names() const;
  // The plain names of a line that are neither the language's words nor declared by the
  // script (nor in known, the names the host supplies): where Option Explicit refuses a
  // name, the one the statement cannot have declared.
  std::vector<std::wstring> undeclared_names(const std::wstring& line, const std::vector<std::wstring>& known) const;
  // The language's built-in functions that a line calls (outside strings and comments,
  // never a member after a dot, nor a name the script declares), each once, first to last.
  std::vector<std::wstring> language_calls(const std::wstring& line) const;
  // Whether a string literal of the line is never closed.
  static bool opens_string(const std::wstring& line);
  // The variable that the line's statement assigns to without Set ("name = ...", "Let name
  // = ..."); empty for any other statement.
  static std::wstring assigned_name(const std::wstring& line);
  // The "object.member" uses of a line, outside strings and comments, first to last;
  // only the first member of a chain, whose object is a plain name.
  static std::vector<MemberUse> member_uses(const std::wstring& line);
  // A '#' outside strings and comments that does not open a date literal closed on
  // its line; false when there is none.
  bool find_stray_hash(TextPosition* at) const;

 private:
  // The plain names of a line (outside strings and comments, never a member after a dot
  // nor part of a number) that keep accepts and the script does not declare, each once,
  // first to last.
  std::vector<std::wstring> plain_names(const std::wstring& line,
                                        const std::function<bool(const std::wstring&)>& keep) const;

  std::wstring text_;
  std::vector<size_t> line_starts_;
  bool explicit_names_ = false;
};

}  // namespace kzrun
