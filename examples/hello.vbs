' A first application: which of the module's classes this build offers, a method
' and an event through type libraries, and the script's own arguments.
'   ./kz run examples/hello.vbs [words...]
Option Explicit

WScript.Echo "Hello from " & WScript.ScriptName

Dim names, name, made, available
names = Array("CSystem", "CShell", "KZClipboard", "KZSysInfo", "CHostedWindow", "CScrollBar", _
              "CWrappedString", "CTextEdit", "CGridBase", "CPopupKeyboard", "CSymbianLauncher", _
              "CPersistenceManager", "CWin32Persistence", "CNativeFormatter", "CAudioManager", _
              "CLocalizationManager", "CFileManager", "CPDBManager", "CSocketManager", _
              "CSerialManager", "CTimerManager", "CInputBox", "CMessageBox", "CImageFactory")
available = 0
For Each name In names
  On Error Resume Next
  Set made = WScript.CreateObject("KZCore." & name)
  If Err.Number = 0 Then
    available = available + 1
    WScript.Echo "  " & name & ": " & TypeName(made)
  Else
    WScript.Echo "  " & name & ": " & Err.Description
  End If
  Err.Clear
  On Error GoTo 0
  Set made = Nothing
Next
WScript.Echo available & " of " & (UBound(names) + 1) & " classes can be used by scripts"

' Events arrive in Subs named after the prefix; the handler may change the answer.
Dim greeter
Set greeter = WScript.CreateObject("KZRun.HostTest", "greeter_")
Sub greeter_Said(text, answer)
  WScript.Echo "The greeter said """ & text & """"
  answer = Len(text)
End Sub
WScript.Echo "Twice 21 is " & greeter.Twice(21)
WScript.Echo "The handler answered " & greeter.Say("hello, world")

Dim i
For i = 0 To WScript.Arguments.Count - 1
  WScript.Echo "Argument " & (i + 1) & ": " & WScript.Arguments(i)
Next
