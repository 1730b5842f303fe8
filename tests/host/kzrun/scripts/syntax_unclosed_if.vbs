WScript.Echo "start"
If 1 Then
  WScript.Echo "inside"
