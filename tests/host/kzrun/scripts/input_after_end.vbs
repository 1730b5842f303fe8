' Input still queued when the body ends reaches no handler, even while a picture is taken.
Dim shell, frame
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 100, 100, True, 0)
WScript.ConnectObject frame.Window, "Root_"
shell.ShowFrame frame
shell.Flush
Sub Root_KeyPress(w, k, s)
  WScript.Echo "late " & k
End Sub
Host.TypeText "z"
WScript.Echo "end"
