Set o = WScript.CreateObject("KZRun.HostByRef")
amount = "many"
o.Scale 2, amount
