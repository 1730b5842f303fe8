' An application for sessions of input: it says what its frame is given and what was
' typed, and ends at Escape. It runs its loop as an application does. With the argument
' "close" its Escape handler also destroys the frame that the input goes to.
Option Explicit
Dim shell, frame, typed
typed = ""
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(20, 20, 80, 60, True, 0)
WScript.ConnectObject frame.Window, "Root_"
shell.ShowFrame frame
frame.Window.GrabFocus
frame.Window.Invalidate
shell.Loop
WScript.Echo "typed " & typed

Sub Root_Painting(window, canvas)
  canvas.BrushColor = RGB(250, 250, 250)
  canvas.PenColor = RGB(250, 250, 250)
  canvas.DrawRectangle 0, 0, window.Width, window.Height
  canvas.PenColor = RGB(0, 0, 0)
  canvas.DrawText 2, 2, typed
End Sub

Sub Root_PointerDown(window, x, y, id)
  WScript.Echo "down " & x & " " & y
End Sub

Sub Root_PointerUp(window, x, y, id)
  WScript.Echo "up " & x & " " & y
End Sub

Sub Root_KeyPress(window, key, shift)
  typed = typed & Chr(key)
  window.Invalidate
End Sub

Sub Root_KeyDown(window, key, shift)
  If key <> 27 Then Exit Sub
  If WScript.Arguments.Count > 0 Then shell.DestroyFrame frame
  shell.Terminate
End Sub
