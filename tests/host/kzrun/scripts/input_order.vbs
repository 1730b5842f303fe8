' Host input of every kind, in the order its one argument lists it, and the order the
' window heard it in: "T:text" types, "P:k" presses a key, "D:k" and "U:k" hold and release
' one, "pd:x,y", "pm:x,y" and "pu:x,y" move the pointer. F12 pressed last ends the record.
Option Explicit
Dim shell, frame, box, heard, ended, turns, step, kind, value, at
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 200, 150, True, 0)
Set box = frame.Window.CreateChildWindow(0, 0, 200, 150, True)
WScript.ConnectObject box, "Box_"
box.GrabFocus
shell.ShowFrame frame
shell.Flush

Sub Hear(what)
  If Not ended Then heard = heard & " " & what
End Sub
Sub Box_KeyDown(w, k, s)
  If k = 123 Then ended = True
  Hear "down:" & k
End Sub
Sub Box_KeyUp(w, k, s)
  Hear "up:" & k
End Sub
Sub Box_KeyPress(w, k, s)
  If k > 32 And k < 127 Then Hear Chr(k) Else Hear "#" & k
End Sub
Sub Box_PointerDown(w, x, y, s)
  Hear "pd:" & x & "," & y
End Sub
Sub Box_PointerMove(w, x, y, s)
  Hear "pm:" & x & "," & y
End Sub
Sub Box_PointerUp(w, x, y, s)
  Hear "pu:" & x & "," & y
End Sub

For Each step In Split(WScript.Arguments(0), " ")
  kind = Left(step, InStr(step, ":") - 1)
  value = Mid(step, InStr(step, ":") + 1)
  at = Split(value & ",", ",")
  Select Case kind
    Case "T": Host.TypeText value
    Case "P": Host.PressKey CLng(value)
    Case "D": Host.KeyDown CLng(value)
    Case "U": Host.KeyUp CLng(value)
    Case "pd": Host.PointerDown CLng(at(0)), CLng(at(1))
    Case "pm": Host.PointerMove CLng(at(0)), CLng(at(1))
    Case "pu": Host.PointerUp CLng(at(0)), CLng(at(1))
  End Select
Next
Host.PressKey 123
Do While Not ended And turns < 200
  shell.Iterate 50
  turns = turns + 1
Loop
WScript.Echo Mid(heard, 2)
