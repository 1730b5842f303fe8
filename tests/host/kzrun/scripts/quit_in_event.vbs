' Quit from an event handler ends the script, not only the handler.
Set source = WScript.CreateObject("KZRun.HostTest", "source_")
Sub source_Said(text, answer)
  WScript.Echo "handler"
  WScript.Quit 4
End Sub
source.Say "x"
WScript.Echo "after"
