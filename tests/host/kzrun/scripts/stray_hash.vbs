WScript.Echo "one"
# x
WScript.Echo "two"
