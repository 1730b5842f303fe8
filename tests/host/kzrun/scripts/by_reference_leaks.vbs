' Repeated calls leave no string and no object behind.
Set o = WScript.CreateObject("KZRun.HostByRef")
start = o.OutstandingBlocks
For i = 1 To 200
  o.GetName name
  text = "x"
  o.Exclaim text
  o.GetChild child
  o.GetPair low, high
Next
Set child = Nothing
WScript.Echo "leaked", (o.OutstandingBlocks - start) < 20, o.LiveObjects
' The count sees strings that are kept.
Dim kept(199)
start = o.OutstandingBlocks
For i = 0 To 199
  o.GetName kept(i)
Next
WScript.Echo "kept", (o.OutstandingBlocks - start) >= 200
