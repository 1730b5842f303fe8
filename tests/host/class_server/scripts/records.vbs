' A record database read through the PDB manager: its records, a number and a text each.
Option Explicit
Dim pdb, db, more
Set pdb = CreateObject("KZCore.CPDBManager")
db = pdb.Open(4, WScript.Arguments(0), 0, 0, &H44415441, &H4B7A5473, 1)
WScript.Echo "records " & pdb.NumRecords(db)
more = pdb.MoveFirst(db)
Do While more
  WScript.Echo pdb.RecordUniqueID(db) & ": " & pdb.RecordSize(db) & " bytes, " & _
               pdb.GetFieldByOffsetAsLong(db, 0) & " " & pdb.GetFieldByOffsetAsString(db, 4)
  more = pdb.MoveNext(db)
Loop
If pdb.Close(db) Then WScript.Echo "closed"
WScript.Echo "missing " & pdb.Open(4, WScript.Arguments(0) & "-none", 0, 0, 0, 0, 1)
WScript.Echo "done"
