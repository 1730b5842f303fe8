' A source with a connection point for each version of its events, of which only one takes
' a sink: the script is connected to the newest, so the events added last reach it.
Option Explicit
Dim shell, frame, grid, i
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 200, 150, True, 0)
Set grid = WScript.CreateObject("CGridBase")
grid.Cols = 1
grid.Rows = 0
grid.SetFlags True, False, False, False, False, False, True
grid.InitWindow frame.Window.CreateChildWindow(0, 0, 100, 60, True)
For i = 1 To 20
  grid.AddItem "row " & i, -1
Next
WScript.ConnectObject grid, "Grid_"
grid.TopRow = 5
grid.Row = 6
Sub Grid_TopRowChanged()
  WScript.Echo "top row " & grid.TopRow
End Sub
Sub Grid_GridBaseKeySelectCell()
  WScript.Echo "row " & grid.Row
End Sub
