Set p = WScript.CreateObject("CWin32Persistence")
