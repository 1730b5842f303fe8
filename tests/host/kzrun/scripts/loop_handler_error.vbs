' An error in a handler that the shell's Loop called ends the run, not only the handler:
' the error line once, exit 1. With "nested", the handler runs a Loop of its own, inside
' which another handler fails: both loops end. With "quit", the handler quits instead.
Dim shell, frame, outer, inner, how
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 90, 70, True, 0)
shell.ShowFrame frame
how = ""
If WScript.Arguments.Count > 0 Then how = WScript.Arguments(0)
Set outer = WScript.CreateObject("KZCore.CTimerManager").CreateTimer(20, True)
WScript.ConnectObject outer, "Outer_"
Sub Outer_Trigger(t)
  t.Stop
  WScript.Echo "outer"
  If how = "quit" Then WScript.Quit 5
  If how <> "nested" Then x = 1 / 0
  Set inner = WScript.CreateObject("KZCore.CTimerManager").CreateTimer(20, True)
  WScript.ConnectObject inner, "Inner_"
  shell.Loop
  WScript.Echo "never after the inner loop"
End Sub
Sub Inner_Trigger(t)
  t.Stop
  WScript.Echo "inner"
  x = 1 / 0
End Sub
shell.Loop
WScript.Echo "never after the loop"
