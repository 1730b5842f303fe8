' The type libraries' enumeration constants by name, under Option Explicit, in any case.
Option Explicit
WScript.Echo KZ_PDB_OPEN_MODE_READ_WRITE, kz_pdb_open_mode_read_write, KZ_KEYSTATE_ALT, kzFileModeOpen
WScript.Echo TypeName(KZ_PDB_OPEN_MODE_READ_WRITE)
' A constant keeps its value: assigning to it is refused (Permission denied).
On Error Resume Next
KZ_KEYSTATE_ALT = 5
WScript.Echo Err.Number, KZ_KEYSTATE_ALT
