' Socket events reach a script's sinks through the shell's loop: a datagram from one of
' the script's sockets to another, then a name that does not resolve.
Option Explicit
Dim shell, manager, receiver, sender, address, target, from, data, n, readable, port, i
Set shell = WScript.CreateObject("CShell")
Set manager = WScript.CreateObject("CSocketManager")
readable = 0
Sub Rx_SocketReadable(socket)
  readable = readable + 1
  If Not socket Is receiver Then WScript.Echo "another socket"
End Sub

' The first of a few local ports that is free.
On Error Resume Next
For port = 47810 To 47840
  Set address = manager.CreateSocketAddress()
  address.SetDatagramAddress "", -1, port
  Set receiver = manager.Connect(address, 0)
  If Err.Number = 0 Then Exit For
  Err.Clear
Next
On Error GoTo 0
WScript.ConnectObject receiver, "Rx_"

Set address = manager.CreateSocketAddress()
address.SetDatagramAddress "", -1, -1
Set sender = manager.Connect(address, 0)
Set target = manager.CreateSocketAddress()
target.SetDatagramAddress "127.0.0.1", port, -1
data = Host.AllocBlock(16)
Host.SetText data, 0, "hello"
WScript.Echo sender.WriteTo(data, 5, 1000, target)
For i = 1 To 100
  If readable > 0 Then Exit For
  shell.Iterate 20
Next
For i = 1 To 20
  shell.Iterate 20
Next
WScript.Echo "readable " & readable

Set from = manager.CreateSocketAddress()
n = receiver.ReadFrom(data, 16, 1000, from)
WScript.Echo n & " " & Host.Text(data, 0, n) & " " & from.RemoteAddress & " " & from.IsDatagram
Host.FreeBlock data

On Error Resume Next
manager.GetAddressByHostName "no-such-host.invalid"
WScript.Echo Hex(Err.Number)
