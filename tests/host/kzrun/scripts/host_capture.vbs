' Host.Capture takes the frame as it is at that moment, in the middle of the run: one
' picture blue, the next, after a repaint, red.
' Arguments: the folder for the pictures.
Dim shell, frame, fill, folder
folder = WScript.Arguments(0)
Set shell = WScript.CreateObject("CShell")
On Error Resume Next
Host.Capture folder & "\none.bmp"
WScript.Echo "no frame: " & Err.Description
Err.Clear
On Error GoTo 0
Set frame = shell.CreateFrame(10, 10, 30, 20, True, 0)
WScript.ConnectObject frame.Window, "Root_"
shell.ShowFrame frame
fill = RGB(0, 0, 255)
frame.Window.Invalidate
shell.Flush
Host.Capture folder & "\blue.bmp"
fill = RGB(255, 0, 0)
frame.Window.Invalidate
Host.Capture folder & "\red.bmp"
On Error Resume Next
Host.Capture folder & "\no such folder\x.bmp"
WScript.Echo "no folder: " & (InStr(Err.Description, "Cannot write ") = 1)
Err.Clear
Host.Capture ""
WScript.Echo "no name: " & Err.Description

Sub Root_Painting(window, canvas)
  canvas.BrushColor = fill
  canvas.PenColor = fill
  canvas.DrawRectangle 0, 0, window.Width, window.Height
End Sub
