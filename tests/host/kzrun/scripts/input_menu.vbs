' Alt and a letter open the frame's menu from the keyboard, the item's letter chooses it;
' keys held with Alt are system keys, which no window sees as its own.
Option Explicit
Dim shell, frame, root, box, menu, file, openItem, chosen, later, turns
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 200, 150, True, 0)
Set menu = frame.Menu
WScript.ConnectObject menu, "Menu_"
file = menu.CreateMenuItem(0)
menu.MenuItemName(file) = "&File"
openItem = menu.CreateMenuItem(file)
menu.MenuItemName(openItem) = "&Open"
menu.MenuItemName(menu.CreateMenuItem(file)) = "&Close"
Set root = frame.Window
Set box = root.CreateChildWindow(50, 40, 60, 50, True)
WScript.ConnectObject box, "Box_"
box.GrabFocus
shell.ShowFrame frame
shell.Flush

Sub Menu_MenuItemChosen(m, item)
  WScript.Echo "chosen " & m.MenuItemName(item) & " " & (item = openItem)
  chosen = True
End Sub
' The item's letter once the menu is open: the open menu's own loop runs the timer.
Sub Later_Trigger(t)
  t.Stop
  Host.PressKey 79
End Sub
Sub Box_KeyDown(w, k, s)
  WScript.Echo "keydown " & k
End Sub

Set later = WScript.CreateObject("KZCore.CTimerManager").CreateTimer(100, True)
WScript.ConnectObject later, "Later_"
Host.KeyDown 18
Host.PressKey 70
Host.KeyUp 18
Do While Not chosen And turns < 100
  shell.Iterate 50
  turns = turns + 1
Loop
Host.PressKey 37
shell.Flush
WScript.Echo "end"
