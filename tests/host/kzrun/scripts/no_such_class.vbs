Set t = WScript.CreateObject("CNoSuchClass")
