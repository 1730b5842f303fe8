' A file written through the file manager, read back with ReadBuffer into a Host block.
Const kzFileModeCreate = 0
name = "kzrun_host_file_buffer.bin"
Set files = WScript.CreateObject("CFileManager")
Set file = files.OpenAsBinary(name, kzFileModeCreate)
file.WriteAsLong &H04030201
text = Host.AllocBlock(2)
Host.SetText text, 0, "KZ"
file.WriteBuffer text, 2
Set file = Nothing
Set file = files.OpenReadOnlyAsBinary(name)
block = Host.AllocBlock(8)
count = 8
file.ReadBuffer block, count
WScript.Echo count, Host.Byte(block, 0), Host.Byte(block, 1), Host.Byte(block, 2), Host.Byte(block, 3), _
    Host.Text(block, 4, 2), Host.Byte(block, 6)
Set file = Nothing
files.DeleteFile name
