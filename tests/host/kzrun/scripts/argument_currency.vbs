Dim pdb
Set pdb = WScript.CreateObject("CPDBManager")
pdb.WriteFieldAsCurrency 0, 0, "twelve"
