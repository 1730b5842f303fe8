' Set forgotten: the assignment asks the grid for a default value it does not have.
Option Explicit
Dim grid
grid = WScript.CreateObject("CGridBase")
grid.AddItem "a"
