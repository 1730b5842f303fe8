Set t = WScript.CreateObject("KZRun.HostTest", "t_")
Sub t_Said(text, answer)
  answer = 1 / 0
End Sub
WScript.Echo "before"
t.Say "x"
WScript.Echo "after"
WScript.Sleep 10
