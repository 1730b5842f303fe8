' Two frames, the first with a menu bar, left open when the script ends: the run's end
' destroys them with the shell.
Option Explicit
Dim shell, first, second, menu, file
Set shell = WScript.CreateObject("CShell")
Set first = shell.CreateFrame(10, 10, 200, 150, True, 1)
Set menu = first.Menu
file = menu.CreateMenuItem(0)
menu.MenuItemName(file) = "&File"
menu.MenuItemName(menu.CreateMenuItem(file)) = "&Open"
Set second = shell.CreateFrame(240, 10, 200, 150, True, 1)
shell.Flush
WScript.Echo "end"
