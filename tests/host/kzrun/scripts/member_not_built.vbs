Set t = WScript.CreateObject("KZRun.HostTest")
WScript.Echo t.Twice(1)
x = t.Unbuilt + Len("ab")
