Dim shell, frame
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 100000, 100, 100, True, 0)
