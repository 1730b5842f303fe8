' The shell, an image and its canvas: draw, then read the pixels back.
Option Explicit
Dim shell, image, canvas
Set shell = CreateObject("KZCore.CShell")
Set image = shell.CreateImage(16, 8, 24, False, 0, 0, 0)
Set canvas = image.GetCanvas()
WScript.Echo "image " & image.Width & "x" & image.Height
canvas.PenColor = RGB(0, 0, 255)
canvas.DrawLine 0, 1, 15, 1
canvas.PenColor = RGB(255, 0, 0)
canvas.DrawVerticalLine 9, 0, 7
canvas.Pixel(5, 6) = RGB(10, 20, 30)
Report 3, 1
Report 9, 4
Report 5, 6
Report 2, 5
If CreateObject("KZCore.CShell") Is shell Then WScript.Echo "one shell"
WScript.Echo "done"

Sub Report(x, y)
  WScript.Echo "pixel " & x & "," & y & " = " & Hex(canvas.Pixel(x, y))
End Sub
