' A method through the type library, and events by prefix with an in/out argument.
Set source = WScript.CreateObject("KZRun.HostTest", "first_")
WScript.Echo source.Twice(21)
Sub first_Said(text, answer)
  WScript.Echo "first heard " & text & ", answer was " & answer
  answer = answer + 42
End Sub
Sub second_Said(text, answer)
  answer = "100"
End Sub
WScript.Echo source.Say("hello")
WScript.DisconnectObject source
WScript.Echo source.Say("nobody")
WScript.ConnectObject source, "second_"
WScript.Echo source.Say("again")
' A handler that leaves a value the argument cannot hold changes nothing.
WScript.DisconnectObject source
WScript.ConnectObject source, "third_"
Sub third_Said(text, answer)
  answer = "not a number"
End Sub
WScript.Echo source.Say("third")
' An object without events cannot be connected.
On Error Resume Next
WScript.ConnectObject WScript.CreateObject("KZRun.HostByRef"), "none_"
WScript.Echo Err.Number <> 0
