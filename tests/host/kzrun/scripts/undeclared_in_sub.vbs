Option Explicit
Const LIMIT = 3
Dim total
Sub Add(ByVal amount, count)
  total = total + amount * count + LIMIT + KZ_KEYSTATE_ALT
  WScript.Echo "total " & total & " " & Len(CStr(amount))
  totl = total
End Sub
Add 1, 2
