WScript.Echo "start"
x = 1 / 0
