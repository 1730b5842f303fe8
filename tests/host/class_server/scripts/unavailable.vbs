' A class the module does not offer is refused with the script host's own error, and
' the script goes on with the classes it does offer.
Option Explicit
Dim made
On Error Resume Next
Set made = CreateObject("KZCore.CSymbianLauncher")
WScript.Echo "refused " & Hex(Err.Number) & ": " & Err.Description
Err.Clear
On Error GoTo 0
Set made = CreateObject("KZCore.CShell")
WScript.Echo "then an image " & made.CreateImage(2, 3, 24, False, 0, 0, 0).Height & " high"
WScript.Echo "done"
