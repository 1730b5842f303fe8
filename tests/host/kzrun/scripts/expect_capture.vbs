' A frame of one colour for the checks of --expect-capture: the first argument is the
' colour as &HBBGGRR, a second argument "fail" ends the script with an error.
Dim shell, frame
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 30, 20, True, 0)
WScript.ConnectObject frame.Window, "Root_"
shell.ShowFrame frame
frame.Window.Invalidate
If WScript.Arguments.Count > 1 Then Err.Raise 5

Sub Root_Painting(window, canvas)
  canvas.BrushColor = CLng(WScript.Arguments(0))
  canvas.PenColor = CLng(WScript.Arguments(0))
  canvas.DrawRectangle 0, 0, window.Width, window.Height
End Sub
