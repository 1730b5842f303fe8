Option Explicit
Dim known
known = 1
WScript.Echo "start"
unknown = 2
WScript.Echo "never"
