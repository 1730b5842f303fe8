/*
 * Turns a failure code into words by asking ever more general sources and stopping at the first
 * that answers. Numbers of the script language are matched by facility and low word, other
 * well-known codes by their whole value, and what is left goes to the system's messages or is
 * printed in hexadecimal. Errors from the engine enter one step earlier, where a bare E_FAIL is
 * given a meaning from the state of the run before the general search would call it unspecified.
 * The tables are constant and nothing is kept between calls.
 */
#include "host/kzrun/error_text.h"

#include <cwctype>

#include "host/kzrun/console_output.h"

namespace kzrun {

namespace {

// A row of the language table. The number is the decimal form of a code's low word: 0x800A01A8
// ends in 0x01A8, which is 424, "Object required".
struct NumberText {
  WORD number;
  const wchar_t* text;
};

// The script language's run-time error numbers (the low word of 0x800Axxxx codes).
const NumberText kLanguageErrors[] = {
    {5, L"Invalid procedure call or argument"},
    {6, L"Overflow"},
    {7, L"Out of memory"},
    {9, L"Subscript out of range"},
    {10, L"This array is fixed or temporarily locked"},
    {11, L"Division by zero"},
    {13, L"Type mismatch"},
    {14, L"Out of string space"},
    {17, L"Can't perform requested operation"},
    {28, L"Out of stack space"},
    {35, L"Sub or Function not defined"},
    {48, L"Error in loading DLL"},
    {51, L"Internal error"},
    {52, L"Bad file name or number"},
    {53, L"File not found"},
    {54, L"Bad file mode"},
    {55, L"File already open"},
    {57, L"Device I/O error"},
    {58, L"File already exists"},
    {61, L"Disk full"},
    {62, L"Input past end of file"},
    {67, L"Too many files"},
    {68, L"Device unavailable"},
    {70, L"Permission denied"},
    {71, L"Disk not ready"},
    {74, L"Can't rename with different drive"},
    {75, L"Path/File access error"},
    {76, L"Path not found"},
    {91, L"Object variable not set"},
    {92, L"For loop not initialized"},
    {94, L"Invalid use of Null"},
    {322, L"Can't create necessary temporary file"},
    {424, L"Object required"},
    {429, L"ActiveX component can't create object"},
    {430, L"Class doesn't support Automation"},
    {432, L"File name or class name not found during Automation operation"},
    {438, L"Object doesn't support this property or method"},
    {440, L"Automation error"},
    {445, L"Object doesn't support this action"},
    {446, L"Object doesn't support named arguments"},
    {447, L"Object doesn't support current locale setting"},
    {448, L"Named argument not found"},
    {449, L"Argument not optional"},
    {450, L"Wrong number of arguments or invalid property assignment"},
    {451, L"Object not a collection"},
    {453, L"Specified DLL function not found"},
    {455, L"Code resource lock error"},
    {457, L"This key is already associated with an element of this collection"},
    {458, L"Variable uses an Automation type not supported in VBScript"},
    {462, L"The remote server machine does not exist or is unavailable"},
    {481, L"Invalid picture"},
    {500, L"Variable is undefined"},
    {501, L"Illegal assignment"},
    {502, L"Object not safe for scripting"},
    {503, L"Object not safe for initializing"},
    {504, L"Object not safe for creating"},
    {505, L"Invalid or unqualified reference"},
    {506, L"Class not defined"},
    {507, L"An exception occurred"},
    {1001, L"Out of memory"},
    {1002, L"Syntax error"},
    {1003, L"Expected ':'"},
    {1005, L"Expected '('"},
    {1006, L"Expected ')'"},
    {1010, L"Expected identifier"},
    {1011, L"Expected '='"},
    {1012, L"Expected 'If'"},
    {1013, L"Expected 'To'"},
    {1014, L"Expected 'End'"},
    {1015, L"Expected 'Function'"},
    {1016, L"Expected 'Sub'"},
    {1017, L"Expected 'Then'"},
    {1018, L"Expected 'Wend'"},
    {1019, L"Expected 'Loop'"},
    {1020, L"Expected 'Next'"},
    {1021, L"Expected 'Case'"},
    {1022, L"Expected 'Select'"},
    {1023, L"Expected expression"},
    {1024, L"Expected statement"},
    {1025, L"Expected end of statement"},
    {1026, L"Expected integer constant"},
    {1027, L"Expected 'While' or 'Until'"},
    {1028, L"Expected 'While', 'Until' or end of statement"},
    {1029, L"Expected 'With'"},
    {1030, L"Identifier too long"},
    {1031, L"Invalid number"},
    {1032, L"Invalid character"},
    {1033, L"Unterminated string constant"},
    {1034, L"Unterminated comment"},
    {1037, L"Invalid use of 'Me' keyword"},
    {1038, L"'loop' without 'do'"},
    {1039, L"Invalid 'exit' statement"},
    {1040, L"Invalid 'for' loop control variable"},
    {1041, L"Name redefined"},
    {1042, L"Must be first statement on the line"},
    {1044, L"Cannot use parentheses when calling a Sub"},
    {1045, L"Expected literal constant"},
    {1046, L"Expected 'In'"},
    {1047, L"Expected 'Class'"},
    {1048, L"Must be defined inside a Class"},
    {1049, L"Expected Let or Set or Get in property declaration"},
    {1050, L"Expected 'Property'"},
    {1051, L"Number of arguments must be consistent across properties specification"},
    {1052, L"Cannot have multiple default property/method in a Class"},
    {1053, L"Class initialize or terminate do not have arguments"},
    {1054, L"Property set or let must have at least one argument"},
    {1055, L"Unexpected 'Next'"},
    {1056, L"'Default' can be specified only on 'Property' or 'Function' or 'Sub'"},
    {1057, L"'Default' specification must also specify 'Public'"},
    {1058, L"'Default' specification can only be on Property Get"},
};

// A row matched on the whole code, because low words repeat across facilities: DISP_E_TYPEMISMATCH
// (0x80020005) and E_ACCESSDENIED (0x80070005) both end in 5, which in the language table is an
// invalid procedure call.
struct CodeText {
  HRESULT code;
  const wchar_t* text;
};

// Automation and common failures that reach a script without words of their own.
const CodeText kCodes[] = {
    {DISP_E_DIVBYZERO, L"Division by zero"},
    {DISP_E_OVERFLOW, L"Overflow"},
    {DISP_E_TYPEMISMATCH, L"Type mismatch"},
    {DISP_E_BADINDEX, L"Subscript out of range"},
    {DISP_E_ARRAYISLOCKED, L"This array is fixed or temporarily locked"},
    {DISP_E_MEMBERNOTFOUND, L"Object doesn't support this property or method"},
    {DISP_E_UNKNOWNNAME, L"Object doesn't support this property or method"},
    {DISP_E_BADPARAMCOUNT, L"Wrong number of arguments or invalid property assignment"},
    {DISP_E_PARAMNOTOPTIONAL, L"Argument not optional"},
    {DISP_E_PARAMNOTFOUND, L"Named argument not found"},
    {DISP_E_NONAMEDARGS, L"Object doesn't support named arguments"},
    {DISP_E_BADVARTYPE, L"Variable uses an Automation type not supported in VBScript"},
    {E_NOTIMPL, L"Not implemented"},
    {E_INVALIDARG, L"Invalid procedure call or argument"},
    {E_OUTOFMEMORY, L"Out of memory"},
    {E_POINTER, L"Invalid pointer"},
    {E_ACCESSDENIED, L"Permission denied"},
    {E_UNEXPECTED, L"Catastrophic failure"},
    {E_FAIL, L"Unspecified error"},
    {E_ABORT, L"Operation aborted"},
    {E_NOINTERFACE, L"No such interface supported"},
    {E_HANDLE, L"Invalid handle"},
    {CLASS_E_CLASSNOTAVAILABLE, L"Class not available in this build"},
    {REGDB_E_CLASSNOTREG, L"Class not registered"},
    {CO_E_CLASSSTRING, L"Invalid class string"},
};

// Returns a string literal that the caller must not free, or null to let error_description go on
// searching. For 0x800A000B the facility is 10 (FACILITY_CONTROL) and the low word 11, so the
// answer is "Division by zero".
const wchar_t* language_error(HRESULT code) {
  // The facility macro ignores the severity bit, so a success code such as 0x000A000B would pass
  // the first test; FAILED is what turns it away.
  if (HRESULT_FACILITY(code) != FACILITY_CONTROL || !FAILED(code)) return nullptr;
  // HRESULT_CODE keeps just the low 16 bits, so narrowing to WORD loses nothing.
  WORD number = static_cast<WORD>(HRESULT_CODE(code));
  for (const NumberText& entry : kLanguageErrors) {
    if (entry.number == number) return entry.text;
  }
  return nullptr;
}

// Returns the system's text without its closing full stop and line break, or an empty string when
// the system has no message for the code.
std::wstring system_message(HRESULT code) {
  // Must start as null: when the lookup fails nothing is stored here, and the lines below rely on
  // that.
  WCHAR* text = nullptr;
  // With ALLOCATE_BUFFER the function takes the address of a pointer in place of a buffer, hence
  // the cast, and allocates the text itself. IGNORE_INSERTS leaves placeholders such as %1 as they
  // stand, which is needed because no arguments are passed for them.
  DWORD chars =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<WCHAR*>(&text), 0, nullptr);
  // On failure chars is 0 and text is null; the empty literal stands in, since a string must not
  // be built from a null pointer.
  std::wstring message(text ? text : L"", chars);
  // The message has its own copy by now. LocalFree matches the allocation made by FormatMessageW
  // and accepts null.
  LocalFree(text);
  while (!message.empty() && (iswspace(message.back()) || message.back() == L'.')) message.pop_back();
  // "Access is denied." followed by a line break has become "Access is denied", ready for a
  // suffix. Text made up only of spaces and full stops ends up empty and counts as no message.
  return message;
}

}  // namespace

// A code in the language's facility with an unlisted number, such as 0x800A0001, matches neither
// table and is left to the system lookup or the plain form.
std::wstring error_description(HRESULT code) {
  if (const wchar_t* text = language_error(code)) return text;
  for (const CodeText& entry : kCodes) {
    if (entry.code == code) return entry.text;
  }
  // Only text from the system gets the code appended, as in "The system cannot find the file
  // specified (0x80070002)" on an English system; words from the tables are returned bare.
  std::wstring message = system_message(code);
  if (!message.empty()) return message + L" (" + hresult_text(code) + L")";
  return L"error " + hresult_text(code);
}

// Both flags matter for E_FAIL alone. Any other code already says what went wrong and is described
// the same way in either phase: 0x800A03EA is number 1002, "Syntax error", whatever the flags are.
std::wstring engine_error_description(HRESULT code, bool compiling, bool explicitNames) {
  // Tested before explicitNames, so a script under Option Explicit that fails to compile is not
  // reported as having an undefined variable.
  if (code == E_FAIL && compiling) return L"Syntax error";
  if (code == E_FAIL && explicitNames) return L"Variable is undefined";
  // A run-time E_FAIL without Option Explicit also ends here and reads "Unspecified error".
  return error_description(code);
}

}  // namespace kzrun
