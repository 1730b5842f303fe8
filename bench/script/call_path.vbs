' The script call path: calls with arguments against a trivial call of the same interface,
' each loop in a function of its own, as applications write them. Reading a variable costs
' the script engine about a microsecond (it looks the name up every time), so the row with
' variables reads the same variables on its trivial side too.
' Five rounds, the two sides of a row interleaved; each row prints the mean microseconds a
' call of each side and the median ratio with its range.
'   ./kz run bench/script/call_path.vbs [FOLDER]     (FOLDER holds a scratch database; default .)
' The same file runs under the system's script host once the module is registered.
Option Explicit

Const ROUNDS = 5
Const OPEN_BY_PATH = 4
Const BENCH_TYPE = &H44415441     ' "DATA"
Const BENCH_CREATOR = &H4B5A4243  ' "KZBC"

Dim shell, image, canvas, pdb, db, folder, path
Set shell = WScript.CreateObject("KZCore.CShell")
Set image = shell.CreateImage(64, 64, 24, False, 0, 0, 0)
Set canvas = image.GetCanvas()
Set pdb = WScript.CreateObject("KZCore.CPDBManager")
folder = "."
If WScript.Arguments.Count > 0 Then folder = WScript.Arguments(0)
path = folder & "\call_path_bench.pdb"
pdb.DeleteDatabase path, BENCH_CREATOR, BENCH_TYPE
db = pdb.CreateDatabase(path, BENCH_TYPE, BENCH_CREATOR)
If db = 0 Then
  WScript.Echo "cannot create " & path
  WScript.Quit 1
End If
pdb.CreateTable db, "bench", "count long, small integer, name string, done boolean"
pdb.CreateRecordBySchema db

' Milliseconds for n rounds of the loop kind.
Function Timed(kind, n)
  Dim i, x, c, p, d, a, b, w, h, start
  Set c = canvas
  Set p = pdb
  d = db
  a = 1 : b = 2 : w = 10 : h = 10
  start = shell.GetTimeMS()
  Select Case kind
    Case 0
      For i = 1 To n : x = c.Width : Next
    Case 1
      For i = 1 To n : c.DrawRectangle 1, 2, 10, 10 : Next
    Case 2
      For i = 1 To n : c.DrawRectangle 1, 2, 0, 0 : Next
    Case 3
      For i = 1 To n : c.Pixel(1, 2) = 255 : Next
    Case 4
      For i = 1 To n
        x = p.NumRecords(d) : x = p.NumRecords(d) : x = p.NumRecords(d) : x = p.NumRecords(d)
      Next
    Case 5
      For i = 1 To n
        p.WriteFieldAsLong d, 0, 7 : p.WriteFieldAsInteger d, 1, 3
        p.WriteFieldAsString d, 2, "bench" : p.WriteFieldAsBoolean d, 3, True
      Next
    Case 6
      For i = 1 To n : c.DrawRectangle a, b, w, h : Next
    Case 7
      For i = 1 To n : x = c.Width : x = a : x = b : x = w : x = h : Next
    Case 8
      For i = 1 To n : Nop : Next
  End Select
  Timed = shell.GetTimeMS() - start
End Function

Sub Nop()
End Sub


' ratios sorted in place (five values: a plain insertion sort).
Sub SortValues(values)
  Dim i, j, v
  For i = 1 To UBound(values)
    v = values(i)
    j = i - 1
    Do While j >= 0
      If values(j) <= v Then Exit Do
      values(j + 1) = values(j)
      j = j - 1
    Loop
    values(j + 1) = v
  Next
End Sub

Function Fixed(value, places)
  Fixed = FormatNumber(value, places, -1, 0, 0)
End Function

Function Padded(text, width)
  Padded = text
  If Len(text) < width Then Padded = text & Space(width - Len(text))
End Function

Sub Row(name, ours, bare, n)
  Dim run, ratios(4), a, b, oursTotal, bareTotal
  oursTotal = 0 : bareTotal = 0
  Timed ours, n \ 10 : Timed bare, n \ 10   ' first calls read the type information
  For run = 0 To ROUNDS - 1
    a = Timed(ours, n)
    b = Timed(bare, n)
    ratios(run) = a / b
    oursTotal = oursTotal + a
    bareTotal = bareTotal + b
  Next
  SortValues ratios
  WScript.Echo Padded(name, 50) & " ours " & Fixed(oursTotal * 1000 / n / ROUNDS, 2) & " us  bare " & _
               Fixed(bareTotal * 1000 / n / ROUNDS, 2) & " us  ratio " & Fixed(ratios(2), 2) & " (" & _
               Fixed(ratios(0), 2) & "-" & Fixed(ratios(4), 2) & ")"
End Sub

Row "DrawRectangle 1, 2, 10, 10 / canvas.Width", 1, 0, 60000
Row "DrawRectangle 1, 2, 0, 0 / canvas.Width", 2, 0, 60000
Row "Pixel(1, 2) = 255 / canvas.Width", 3, 0, 60000
Row "four WriteFieldAs... / four NumRecords", 5, 4, 20000
Row "DrawRectangle a, b, w, h / Width, a, b, w, h read", 6, 7, 30000
Row "a script's own Sub / canvas.Width", 8, 0, 60000

pdb.Close db
pdb.DeleteDatabase path, BENCH_CREATOR, BENCH_TYPE
