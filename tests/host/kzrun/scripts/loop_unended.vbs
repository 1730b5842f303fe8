' A loop that nothing ends (Terminate is never called): only the time-out stops the run.
Dim shell, frame
Set shell = WScript.CreateObject("CShell")
Set frame = shell.CreateFrame(10, 10, 90, 70, True, 0)
shell.ShowFrame frame
shell.Flush
WScript.Echo "shown"
shell.Loop
WScript.Echo "never"
