Set t = WScript.CreateObject("KZRun.HostTest")
WScript.Echo t.Twice(1)
WScript.Echo t.Twise(2)
