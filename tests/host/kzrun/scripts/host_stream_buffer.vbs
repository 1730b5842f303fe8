' A persistence stream over a Host block: a long written through the native formatter.
Set manager = WScript.CreateObject("CPersistenceManager")
block = Host.AllocBlock(4)
Set stream = manager.CreateStreamFromBuffer(block, 4, False)
Set formatter = WScript.CreateObject("CNativeFormatter")
Set formatter.basicStream = stream
formatter.TypedStream.WriteLong &H01020304
WScript.Echo Host.Byte(block, 0), Host.Byte(block, 1), Host.Byte(block, 2), Host.Byte(block, 3), stream.Position
