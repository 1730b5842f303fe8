' A member of Nothing: no frame has been activated yet.
Option Explicit
Dim shell, f
Set shell = WScript.CreateObject("CShell")
Set f = shell.GetCurrentFrame()
f.Title = "x"
