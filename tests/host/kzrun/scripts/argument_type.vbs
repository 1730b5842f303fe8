Dim shell, frame
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame("left", 0, 100, 100, True, 0)
