/*
 * Decides whether a name belongs to the script language by searching three fixed word lists.
 * language_function looks in the functions alone, while language_word tries keywords, then
 * constants, then functions, so whatever the first accepts the second accepts too. Both go through
 * listed, which leaves the comparison to same_name.
 */
#include "host/kzrun/language_words.h"

#include <cwctype>

namespace kzrun {

namespace {

// Keywords, operators, literals and the error object.
const wchar_t* const kKeywords[] = {
    L"and", L"as", L"byref", L"byval", L"call", L"case", L"class", L"const", L"dim", L"do", L"each", L"else",
    L"elseif", L"empty", L"end", L"eqv", L"erase", L"error", L"exit", L"explicit", L"false", L"for", L"function",
    L"get", L"goto", L"if", L"imp", L"in", L"is", L"let", L"loop", L"me", L"mod", L"new", L"next", L"not", L"nothing",
    L"null", L"on", L"option", L"or", L"preserve", L"private", L"property", L"public", L"randomize", L"redim", L"rem",
    L"resume", L"select", L"set", L"step", L"stop", L"sub", L"then", L"to", L"true", L"until", L"wend", L"while",
    L"with", L"xor", L"default", L"err",
};

// The built-in constants.
const wchar_t* const kConstants[] = {
    L"vbcr", L"vbcrlf", L"vblf", L"vbnewline", L"vbnullchar", L"vbnullstring", L"vbtab", L"vbtrue",
    L"vbfalse", L"vbobjecterror", L"vbempty", L"vbnull", L"vbinteger", L"vblong", L"vbsingle", L"vbdouble",
    L"vbstring", L"vbobject", L"vbboolean", L"vbvariant", L"vbarray", L"vbbyte", L"vbbinarycompare", L"vbtextcompare",
};

// The built-in functions.
const wchar_t* const kFunctions[] = {
    L"abs", L"array", L"asc", L"ascb", L"ascw", L"atn", L"cbool", L"cbyte", L"ccur", L"cdate", L"cdbl", L"chr",
    L"chrb", L"chrw", L"cint", L"clng", L"cos", L"createobject", L"csng", L"cstr", L"date", L"dateadd", L"datediff",
    L"datepart", L"dateserial", L"datevalue", L"day", L"escape", L"eval", L"execute", L"executeglobal", L"exp",
    L"filter", L"fix", L"formatcurrency", L"formatdatetime", L"formatnumber", L"formatpercent", L"getlocale",
    L"getobject", L"getref", L"hex", L"hour", L"inputbox", L"instr", L"instrb", L"instrrev", L"int", L"isarray",
    L"isdate", L"isempty", L"isnull", L"isnumeric", L"isobject", L"join", L"lbound", L"lcase", L"left", L"leftb",
    L"len", L"lenb", L"loadpicture", L"log", L"ltrim", L"mid", L"midb", L"minute", L"month", L"monthname", L"msgbox",
    L"now", L"oct", L"replace", L"rgb", L"right", L"rightb", L"rnd", L"round", L"rtrim", L"scriptengine",
    L"scriptenginebuildversion", L"scriptenginemajorversion", L"scriptengineminorversion", L"second", L"setlocale",
    L"sgn", L"sin", L"space", L"split", L"sqr", L"strcomp", L"string", L"strreverse", L"tan", L"time", L"timer",
    L"timeserial", L"timevalue", L"trim", L"typename", L"ubound", L"ucase", L"unescape", L"vartype", L"weekday",
    L"weekdayname", L"year",
};

// The array is taken by reference so that its length N is deduced: a word added to a list is found
// without a count to update. The search is linear, so the order of the words does not matter.
template <size_t N>
bool listed(const wchar_t* const (&list)[N], const std::wstring& name) {
  for (const wchar_t* word : list) {
    if (same_name(name, word)) return true;
  }
  return false;
}

}  // namespace

bool same_name(const std::wstring& a, const std::wstring& b) {
  // Besides being a quick way out, equal lengths make the index valid for both strings below:
  // "Mid" and "midb" part here. Two empty names are the same.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Both sides are folded, so neither argument needs to be in lower case.
    if (towlower(a[i]) != towlower(b[i])) return false;
  }
  return true;
}

bool language_function(const std::wstring& name) { return listed(kFunctions, name); }

bool language_word(const std::wstring& name) {
  // "MsgBox" is missed by the first two lists and found among the functions; "vbCrLf" is found
  // among the constants, so language_function denies it.
  return listed(kKeywords, name) || listed(kConstants, name) || language_function(name);
}

}  // namespace kzrun
