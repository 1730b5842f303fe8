' An address the Host object did not hand out stops the script with an error.
WScript.Echo "start"
WScript.Echo Host.Byte(&H10000, 0)
WScript.Echo "after"
