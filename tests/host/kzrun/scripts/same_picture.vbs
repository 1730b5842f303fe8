' Host.SamePicture(first, second, tolerance) as the script sees it: its answer and its
' type, or the error's description.
Dim answer
On Error Resume Next
answer = Host.SamePicture(WScript.Arguments(0), WScript.Arguments(1), CLng(WScript.Arguments(2)))
If Err.Number <> 0 Then
  WScript.Echo "error: " & Err.Description
Else
  WScript.Echo TypeName(answer) & " " & answer
End If
