' The type libraries' enumeration constants by name, under Option Explicit, in any case.
Option Explicit
WScript.Echo KZ_PDB_OPEN_MODE_READ_WRITE, kz_pdb_open_mode_read_write, KZ_KEYSTATE_ALT, kzFileModeOpen
WScript.Echo TypeName(KZ_PDB_OPEN_MODE_READ_WRITE)
