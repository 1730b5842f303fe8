' What the Host object refuses: each line names an attempt and the error it raised.
On Error Resume Next
Sub Report(number, attempt)
  WScript.Echo attempt, Hex(number)
  Err.Clear
End Sub
a = Host.AllocBlock(4)
x = Host.Byte(a, 4) : Report Err.Number, "read past the end"
x = Host.Byte(a, -1) : Report Err.Number, "negative offset"
Host.Byte(a, 4) = 1 : Report Err.Number, "write past the end"
Host.Byte(a, 0) = 256 : Report Err.Number, "not a byte"
x = Host.Text(a, 2, 3) : Report Err.Number, "text past the end"
x = Host.Text(a, 0, -1) : Report Err.Number, "negative length"
x = Host.Text(a, 1, &H7FFFFFFF) : Report Err.Number, "length that wraps around"
x = Host.SetText(a, 2, "abc") : Report Err.Number, "text too long"
x = Host.Byte(a + 1, 0) : Report Err.Number, "inside a block"
x = Host.Byte(&H10000, 0) : Report Err.Number, "foreign address"
Host.FreeBlock &H10000 : Report Err.Number, "free foreign"
x = Host.AllocBlock(-1) : Report Err.Number, "negative size"
Host.FreeBlock a : Report Err.Number, "free"
Host.FreeBlock a : Report Err.Number, "free twice"
x = Host.Byte(a, 0) : Report Err.Number, "read after free"
