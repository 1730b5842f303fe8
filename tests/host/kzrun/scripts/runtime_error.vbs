WScript.Echo "start"

x = 1 / 0
WScript.Echo "after"
