' A first application for any script host, once the module is registered:
'   regsvr32 kzcore.dll                      (with "pCOM" naming the registration library)
'   cscript hello_registered.vbs [words...]
' It uses only WScript and ProgIDs: which classes this build offers, a picture drawn on an
' image's canvas and read back, events where the script host connects them, the arguments.
Option Explicit

WScript.Echo "Hello from " & WScript.ScriptName

Dim names, name, made, available
names = Array("CSystem", "CShell", "KZClipboard", "KZSysInfo", "CHostedWindow", "CScrollBar", _
              "CWrappedString", "CTextEdit", "CGridBase", "CPopupKeyboard", "CSymbianLauncher", _
              "CPersistenceManager", "CWin32Persistence", "CNativeFormatter", "CAudioManager", _
              "CLocalizationManager", "CFileManager", "CPDBManager", "CSocketManager", _
              "CSerialManager", "CTimerManager", "CInputBox", "CMessageBox", "CImageFactory")
available = 0
For Each name In names
  On Error Resume Next
  Set made = WScript.CreateObject("KZCore." & name)
  If Err.Number = 0 Then
    available = available + 1
    WScript.Echo "  " & name & ": created"
  ElseIf Err.Number = 430 Then  ' "Class doesn't support Automation": made, but no IDispatch
    WScript.Echo "  " & name & ": created, with no automation interface (it serves the module's other classes)"
  Else
    WScript.Echo "  " & name & ": not available"
  End If
  Err.Clear
  On Error GoTo 0
  Set made = Nothing
Next
WScript.Echo available & " of " & (UBound(names) + 1) & " classes can be used by scripts"

Dim shell, image, canvas
Set shell = WScript.CreateObject("KZCore.CShell")
Set image = shell.CreateImage(3, 2, 24, False, 0, 0, 0)
Set canvas = image.GetCanvas()
canvas.PenColor = RGB(255, 0, 0)
canvas.DrawHorizontalLine 0, 0, 2
canvas.Pixel(2, 1) = RGB(10, 20, 30)
WScript.Echo "A " & image.Width & " by " & image.Height & " image reads back " & Hex(canvas.Pixel(1, 0)) & _
             " at 1,0 and " & Hex(canvas.Pixel(2, 1)) & " at 2,1"

' Events: a frame's root window paints when the loop runs, where the host connects events.
Dim frame
Set frame = shell.CreateFrame(40, 40, 160, 100, True, 1)
On Error Resume Next
WScript.ConnectObject frame.window, "Root_"
If Err.Number <> 0 Then
  WScript.Echo "This script host connects no events (" & Err.Description & ")"
Else
  frame.window.Invalidate
  shell.Flush
End If
On Error GoTo 0
shell.DestroyFrame frame

Sub Root_Painting(window, paintCanvas)
  WScript.Echo "The root window painted itself, " & window.Width & " pixels wide"
End Sub

Dim i
For i = 0 To WScript.Arguments.Count - 1
  WScript.Echo "Argument " & (i + 1) & ": " & WScript.Arguments(i)
Next
