Set t = WScript.CreateObject("CSymbianLauncher")
