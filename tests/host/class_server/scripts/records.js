// A record database read through the PDB manager: its records, a number and a text each.
var pdb = new ActiveXObject("KZCore.CPDBManager");
var path = WScript.Arguments(0);
var db = pdb.Open(4, path, 0, 0, 0x44415441, 0x4B7A5473, 1);
WScript.Echo("records " + pdb.NumRecords(db));
for (var more = pdb.MoveFirst(db); more; more = pdb.MoveNext(db)) {
  WScript.Echo(pdb.RecordUniqueID(db) + ": " + pdb.RecordSize(db) + " bytes, " +
               pdb.GetFieldByOffsetAsLong(db, 0) + " " + pdb.GetFieldByOffsetAsString(db, 4));
}
if (pdb.Close(db)) WScript.Echo("closed");
WScript.Echo("missing " + pdb.Open(4, path + "-none", 0, 0, 0, 0, 1));
WScript.Echo("done");
