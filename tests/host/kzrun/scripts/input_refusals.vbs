' Input needs a current frame and values the system's messages can carry.
On Error Resume Next
Host.PressKey 37
WScript.Echo "no frame " & (Err.Number <> 0) & " " & Err.Description
Err.Clear
Dim shell, frame
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 100, 100, True, 0)
shell.ShowFrame frame
shell.Flush
Host.PointerDown 40000, 1
WScript.Echo "far " & Err.Number & " " & Err.Description
Err.Clear
Host.KeyDown 0
WScript.Echo "key 0 " & Err.Number
Err.Clear
Host.KeyDown 255
WScript.Echo "key 255 " & Err.Number
