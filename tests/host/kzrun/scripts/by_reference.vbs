' Typed by-reference parameters called with script variables.
Set o = WScript.CreateObject("KZRun.HostByRef")
o.GetPair low, high
WScript.Echo low, TypeName(low), high, TypeName(high)
value = 5
o.Bump value
WScript.Echo value
value = "10"
o.Bump value, 5
WScript.Echo value, TypeName(value)
name = 3
o.GetName name
WScript.Echo name, TypeName(name)
text = "hey"
o.Exclaim text
WScript.Echo text
o.GetChild child
WScript.Echo TypeName(child), o.LiveObjects
child.GetName childName
WScript.Echo childName
Set child = Nothing
WScript.Echo o.LiveObjects
factor = 3
amount = 1.5
o.Scale factor, amount
WScript.Echo amount
