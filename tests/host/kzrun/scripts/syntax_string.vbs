WScript.Echo "open
