' A frame with a multi-line text edit: ruled lines, a selection in the second line and a
' vertical scroll bar, because the text is taller than the box. kzrun --capture keeps
' the picture for the comparison with the checked reference.
Option Explicit

Dim shell, frame, root, area, edit
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(40, 40, 200, 120, True, 0)
Set root = frame.window
Set area = root.CreateChildWindow(10, 10, 150, 80, True)
Set edit = WScript.CreateObject("CTextEdit")
Set edit.window = area
edit.MultiLine = True
edit.MarginSize = 2
edit.UnderlineStyle = 2
edit.ScrollBars = 2
edit.text = "Hello" & vbLf & "world of text" & vbLf & "third line" & vbLf & "four" & vbLf & "five" & vbLf & "six" & vbLf & "seven" & vbLf & "eight" & vbLf & "nine"
area.GrabFocus
edit.SelStart = 6
edit.SelLength = 5
root.Invalidate
