WScript.Echo WScript.Arguments.Count
WScript.Echo WScript.Arguments(WScript.Arguments.Count)
