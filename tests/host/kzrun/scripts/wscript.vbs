' What the WScript object shows a script about itself and its arguments.
WScript.Echo "text", 12, 2.5, True, Empty, Null
WScript.Echo
WScript.Echo WScript.Arguments.Count, WScript.Arguments.Length
For i = 0 To WScript.Arguments.Count - 1
  WScript.Echo "[" & WScript.Arguments(i) & "]", WScript.Arguments.Item(i) = WScript.Arguments(i)
Next
WScript.Echo WScript.ScriptName
full = WScript.ScriptFullName
WScript.Echo Mid(full, 2, 1), Right(full, Len("\scripts\wscript.vbs"))
WScript.Sleep 50
WScript.Echo "slept"
