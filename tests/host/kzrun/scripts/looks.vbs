' One frame in the look the runner was given: a band in a logical colour, a multi-line
' text edit with ruled lines and a vertical scroll bar, each left in its own look.
' It says what the module answers for that look: the bar's width and the band's colour.
Option Explicit
Dim shell, frame, root, band, editWindow, edit, barWindow, bar
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(0, 0, 120, 90, True, 0)
Set root = frame.Window
WScript.ConnectObject root, "Root_"
Set band = root.CreateChildWindow(0, 0, 120, 10, True)
WScript.ConnectObject band, "Band_"
Set editWindow = root.CreateChildWindow(4, 14, 70, 60, True)
Set edit = WScript.CreateObject("CTextEdit")
Set edit.window = editWindow
edit.MultiLine = True
edit.UnderlineStyle = KZ_UNDERLINE_STYLE_DOT
edit.text = "one" & vbLf & "two"
Set barWindow = root.CreateChildWindow(90, 14, 20, 60, True)
Set bar = WScript.CreateObject("CScrollBar")
Set bar.window = barWindow
bar.Max = 10
bar.LargeChange = 5
shell.ShowFrame frame
root.Invalidate
WScript.Echo bar.PreferredWidth, barWindow.Width, Hex(shell.TranslateColor(KZ_LOGCOLOR_ACTIVECAPTION))

Sub Root_Painting(window, canvas)
  canvas.BrushStyle = KZ_BRUSH_FILLED
  canvas.BrushColor = RGB(255, 255, 255)
  canvas.PenColor = RGB(255, 255, 255)
  canvas.DrawRectangle 0, 0, window.Width, window.Height
End Sub

Sub Band_Painting(window, canvas)
  Dim colour
  colour = shell.TranslateColor(KZ_LOGCOLOR_ACTIVECAPTION)
  canvas.BrushStyle = KZ_BRUSH_FILLED
  canvas.BrushColor = colour
  canvas.PenColor = colour
  canvas.DrawRectangle 0, 0, window.Width, window.Height
End Sub
