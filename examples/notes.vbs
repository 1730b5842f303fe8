' A small notes keeper over a Palm record database, with a text export.
'   ./kz run examples/notes.vbs FOLDER
' Keeps notes.pdb in FOLDER (the current folder when none is given), adds a few notes
' on the first run, lists them sorted by title, ticks one off, and writes notes.txt.
Option Explicit

Const KZ_PDB_OPEN_STYLE_BY_ABSOLUTE_PATH = 4
Const KZ_PDB_OPEN_MODE_READ_WRITE = 3
Const kzFileModeCreate = 0
Const NOTE_TYPE = &H44415441     ' "DATA"
Const NOTE_CREATOR = &H4B5A4E54  ' "KZNT"
Const TITLE = 0, WRITTEN = 1, PRIORITY = 2, DONE = 3

Dim folder, pdb, files, db, path
folder = "."
If WScript.Arguments.Count > 0 Then folder = WScript.Arguments(0)
Set pdb = WScript.CreateObject("CPDBManager")
Set files = WScript.CreateObject("CFileManager")
path = folder & "\notes.pdb"

db = pdb.Open(KZ_PDB_OPEN_STYLE_BY_ABSOLUTE_PATH, path, 0, 0, NOTE_TYPE, NOTE_CREATOR, KZ_PDB_OPEN_MODE_READ_WRITE)
If db = 0 Then
  db = pdb.CreateDatabase(path, NOTE_TYPE, NOTE_CREATOR)
  Check db <> 0, "create " & path
  Check pdb.CreateTable(db, "notes", "title string, written date, priority integer, done boolean"), "define the notes"
  AddNote "Water the plants", 2
  AddNote "Buy coffee", 1
  AddNote "Call the garage", 3
  AddNote "Answer letters", 2
  WScript.Echo "Started " & path & " with " & pdb.NumRecords(db) & " notes"
End If

Check pdb.SetSort(db, "title"), "sort by title"
ListNotes

If pdb.FindRecordByFieldAsString(db, TITLE, "Buy coffee") Then
  Check pdb.EditRecord(db), "edit"
  Check pdb.WriteFieldAsBoolean(db, DONE, True), "tick off"
  Check pdb.UpdateRecord(db), "store"
  WScript.Echo "Ticked off: Buy coffee"
End If

Export folder & "\notes.txt"
Check pdb.Close(db), "save " & path
WScript.Echo "Saved " & path

Sub AddNote(text, level)
  Check pdb.CreateRecordBySchema(db), "new note"
  Check pdb.WriteFieldAsString(db, TITLE, text), "title"
  Check pdb.WriteFieldAsDate(db, WRITTEN, Now), "date"
  Check pdb.WriteFieldAsInteger(db, PRIORITY, level), "priority"
  Check pdb.WriteFieldAsBoolean(db, DONE, False), "done"
  Check pdb.UpdateRecord(db), "store"
End Sub

Function Describe()
  Dim mark
  mark = "[ ]"
  If pdb.GetFieldAsBoolean(db, DONE) Then mark = "[x]"
  Describe = mark & " " & pdb.GetFieldAsString(db, TITLE) & " (priority " & pdb.GetFieldAsInteger(db, PRIORITY) & ")"
End Function

Sub ListNotes()
  Dim more
  more = pdb.MoveFirst(db)
  Do While more
    WScript.Echo Describe()
    more = pdb.MoveNext(db)
  Loop
End Sub

Sub Export(target)
  Dim file, more
  Set file = files.OpenAsText(target, kzFileModeCreate)
  more = pdb.MoveFirst(db)
  Do While more
    file.WriteLine Describe()
    more = pdb.MoveNext(db)
  Loop
  WScript.Echo "Exported " & file.Size & " bytes to " & target
End Sub

Sub Check(ok, what)
  If Not ok Then
    WScript.Echo "Could not " & what & " (database error " & pdb.GetLastError(db) & ")"
    WScript.Quit 1
  End If
End Sub
