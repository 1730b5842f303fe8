' Bytes and ANSI text in blocks from the Host object.
a = Host.AllocBlock(8)
b = Host.AllocBlock(2)
WScript.Echo Host.Byte(a, 0), Host.Byte(a, 7), TypeName(Host.Byte(a, 7)), a <> b
Host.Byte(a, 0) = 200
Host.Byte(a, 7) = 255
Host.Byte(b, 1) = 9
WScript.Echo Host.Byte(a, 0), Host.Byte(a, 7), Host.Byte(b, 0), Host.Byte(b, 1)
WScript.Echo Host.SetText(a, 1, "Hi" & Chr(233)), Host.Byte(a, 1), Host.Byte(a, 3), Host.Byte(a, 4)
WScript.Echo "[" & Host.Text(a, 1, 3) & "]", "[" & Host.Text(a, 8, 0) & "]", Len(Host.Text(a, 4, 4))
Host.FreeBlock a
Host.FreeBlock b
' Left allocated on purpose: the runner frees it when the script ends.
c = Host.AllocBlock(16)
