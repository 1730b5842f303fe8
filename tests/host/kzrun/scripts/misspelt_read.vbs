Option Explicit
Dim total
total = 1
WScript.Echo totl + 1
