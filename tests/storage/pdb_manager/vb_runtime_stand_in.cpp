// An empty library that carries the Visual Basic 6 run-time's module name.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
