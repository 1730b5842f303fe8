' A small application for the gallery's test: a frame in the look's active caption colour,
' and what the look and its screen are as the application reads them.
Dim shell, frame, bar
Set shell = WScript.CreateObject("CShell")
Set bar = WScript.CreateObject("CScrollBar")
Set frame = shell.CreateFrame(0, 0, 60, 40, True, 0)
WScript.ConnectObject frame.Window, "Root_"
shell.ShowFrame frame
frame.Window.Invalidate
WScript.Echo "screen " & shell.ScreenWidth & "x" & shell.ScreenHeight & ", bar " & bar.PreferredWidth
WScript.Echo "colour " & Hex(shell.TranslateColor(KZ_LOGCOLOR_ACTIVECAPTION)) & " <&>"

Sub Root_Painting(window, canvas)
  canvas.BrushColor = shell.TranslateColor(KZ_LOGCOLOR_ACTIVECAPTION)
  canvas.PenColor = canvas.BrushColor
  canvas.DrawRectangle 0, 0, window.Width, window.Height
End Sub
