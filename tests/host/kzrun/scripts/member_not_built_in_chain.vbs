Set t = WScript.CreateObject("KZRun.HostTest")
WScript.Echo t.Twice(1)
x = WScript.Arguments.Count + t.Unbuilt
