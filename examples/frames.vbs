' frames.vbs: a frame with a few windows that paint themselves and react to the
' pointer and to keys.
'   Drag a box with the pointer (it takes the focus and the pointer capture).
'   The arrow keys move the box that has the focus; Tab gives the focus to the next box.
'   Closing the frame ends the run.
' With a number of seconds as the argument the run ends by itself after that time,
' after moving the focus once with a key of its own (for kzrun --capture).
Option Explicit

Const KEY_TAB = 9
Const KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40

Dim shell, frame, root, boxes(2), fills(2), focused, dragging, dragX, dragY, done

Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(40, 40, 320, 240, True, 1)
frame.Title = "KZCore frames"
WScript.ConnectObject frame, "Frame_"
Set root = frame.window
WScript.ConnectObject root, "Root_"

fills(0) = RGB(200, 60, 60)
fills(1) = RGB(60, 160, 80)
fills(2) = RGB(60, 90, 200)
Dim i
For i = 0 To 2
  Set boxes(i) = root.CreateChildWindow(20 + i * 90, 40 + i * 30, 80, 60, True)
  WScript.ConnectObject boxes(i), "Box_"   ' one set of handlers for all boxes
Next
focused = -1
dragging = -1
Focus 0
root.Invalidate   ' the listeners are connected now: paint everything once

' ---- painting -------------------------------------------------------------------------

Sub Root_Painting(window, canvas)
  canvas.BrushColor = RGB(240, 236, 224)
  canvas.PenColor = RGB(240, 236, 224)
  canvas.DrawRectangle 0, 0, window.Width, window.Height
End Sub

Sub PaintBox(index, window, canvas)
  canvas.BrushStyle = 0
  canvas.BrushColor = fills(index)
  If index = focused Then
    canvas.PenColor = RGB(0, 0, 0)
    canvas.PenWidth = 3
  Else
    canvas.PenColor = fills(index)
    canvas.PenWidth = 1
  End If
  canvas.DrawRectangle 0, 0, window.Width, window.Height
  canvas.PenWidth = 1
End Sub

' ---- pointer --------------------------------------------------------------------------

Sub BoxDown(index, window, x, y)
  Focus index
  dragging = index
  dragX = x
  dragY = y
  window.CapturePointer
End Sub

Sub BoxMove(index, window, x, y)
  If dragging <> index Then Exit Sub
  window.SetBounds window.Left + x - dragX, window.Top + y - dragY, window.Width, window.Height
End Sub

Sub BoxUp(index, window, x, y)
  If dragging <> index Then Exit Sub
  dragging = -1
  window.ReleasePointer
End Sub

' ---- keys -----------------------------------------------------------------------------

Sub BoxKey(index, window, key)
  Select Case key
    Case KEY_LEFT: window.Left = window.Left - 5
    Case KEY_RIGHT: window.Left = window.Left + 5
    Case KEY_UP: window.Top = window.Top - 5
    Case KEY_DOWN: window.Top = window.Top + 5
  End Select
End Sub

Sub BoxChar(index, key)
  Dim nextBox
  nextBox = (index + 1) Mod 3
  If key = KEY_TAB Then Focus nextBox
End Sub

Sub Focus(index)
  Dim previous
  previous = focused
  focused = index
  boxes(index).GrabFocus
  boxes(index).Depth = 32767   ' on top
  If previous >= 0 Then boxes(previous).Invalidate
  boxes(index).Invalidate
End Sub

' The boxes share their handlers; each event names the window it happened in.
Function IndexOf(window)
  Dim n
  IndexOf = -1
  For n = 0 To 2
    If boxes(n) Is window Then IndexOf = n
  Next
End Function

Sub Box_Painting(w, c)
  PaintBox IndexOf(w), w, c
End Sub
Sub Box_PointerDown(w, x, y, s)
  BoxDown IndexOf(w), w, x, y
End Sub
Sub Box_PointerMove(w, x, y, s)
  BoxMove IndexOf(w), w, x, y
End Sub
Sub Box_PointerUp(w, x, y, s)
  BoxUp IndexOf(w), w, x, y
End Sub
Sub Box_KeyDown(w, k, s)
  BoxKey IndexOf(w), w, k
End Sub
Sub Box_KeyPress(w, k, s)
  BoxChar IndexOf(w), k
End Sub

' ---- closing and the loop -------------------------------------------------------------

Sub Frame_CloseRequest(f)
  done = True
  shell.Terminate
End Sub

Dim deadline
If WScript.Arguments.Count > 0 Then
  deadline = Timer + CDbl(WScript.Arguments(0))
  shell.EnqueKey KEY_TAB          ' the focus moves to the green box
  Do While Not done And Timer < deadline
    shell.Iterate 50
  Loop
Else
  shell.Loop
  shell.DestroyFrame frame
End If
