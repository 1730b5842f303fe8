' Input from the Host object travels the system's path: the frame's window procedure,
' the window tree's hit test, key translation, and the window's events.
Option Explicit
Dim shell, frame, root, box
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 200, 150, True, 0)
Set root = frame.Window
Set box = root.CreateChildWindow(50, 40, 60, 50, True)
WScript.ConnectObject box, "Box_"
box.GrabFocus
shell.ShowFrame frame
shell.Flush

Sub Box_PointerDown(w, x, y, s)
  WScript.Echo "down " & x & " " & y
End Sub
Sub Box_PointerMove(w, x, y, s)
  WScript.Echo "move " & x & " " & y
End Sub
Sub Box_PointerUp(w, x, y, s)
  WScript.Echo "up " & x & " " & y
End Sub
Sub Box_KeyDown(w, k, s)
  WScript.Echo "keydown " & k
End Sub
Sub Box_KeyPress(w, k, s)
  WScript.Echo "keypress " & k
End Sub
Sub Box_KeyUp(w, k, s)
  WScript.Echo "keyup " & k
End Sub

' A press outside the box reaches the root window, not the box.
Host.PointerDown 5, 5
Host.PointerUp 5, 5
Host.PointerDown 55, 45
Host.PointerMove 60, 50
Host.PointerMove 60, 50
Host.PointerUp 60, 50
shell.Flush
Host.PressKey 37
Host.TypeText "a"
' Characters outside the code page arrive as they were typed.
Host.TypeText "€中"
shell.Flush
' A move without the button held is no drag.
Host.PointerMove 70, 60
shell.Flush
WScript.Echo "end"
