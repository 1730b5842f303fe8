' Wine's engine has ChrW only in name: the run says so, and blames no member of the module.
WScript.Echo "start"
WScript.Echo ChrW(65)
