' The input box as a script meets it: kzrun answer.vbs ANSWER [TEXT] [DEFAULT] [FROM].
' FROM "timer" opens it from a timer's handler inside the shell's loop, else the script opens it.
' A timer that the dialog's own loop runs types TEXT with the Host object, then answers:
' "ok" and "cancel" click the buttons, "close" presses Alt+F4, "none" answers nothing. A
' watchdog destroys a dialog still open after about 3 seconds, which then answers Cancel.
Option Explicit
Dim shell, box, stepper, opener, answer, typed, initial, from, turns, result
answer = WScript.Arguments(0)
typed = ""
initial = ""
from = ""
If WScript.Arguments.Count > 1 Then typed = WScript.Arguments(1)
If WScript.Arguments.Count > 2 Then initial = WScript.Arguments(2)
If WScript.Arguments.Count > 3 Then from = WScript.Arguments(3)
Set shell = WScript.CreateObject("CShell")
Set box = WScript.CreateObject("CInputBox")
Set stepper = WScript.CreateObject("KZCore.CTimerManager").CreateTimer(50, True)
WScript.ConnectObject stepper, "Step_"

' A press and release on a button of the dialog (the current frame): 65 x 20, its left edge
' 69 px from the right edge of the client area.
Sub Click(top)
  Dim x
  x = shell.GetCurrentFrame().Window.Width - 69 + 30
  Host.PointerDown x, top + 10
  Host.PointerUp x, top + 10
End Sub

Sub Step_Trigger(t)
  turns = turns + 1
  If turns = 2 And typed <> "" Then Host.TypeText typed
  If turns = 4 Then
    Select Case answer
      Case "ok" Click 4
      Case "cancel" Click 28
      Case "close"
        Host.KeyDown 18
        Host.PressKey 115
        Host.KeyUp 18
    End Select
  End If
  If turns = 60 Then
    WScript.Echo "watchdog"
    shell.DestroyFrame shell.GetCurrentFrame()
  End If
End Sub

Sub Ask()
  result = box.ShowInputBox("Your name?", "Script answer", initial, 100, 80, "", 0)
  stepper.Stop
  WScript.Echo "[" & result & "] " & TypeName(result)
End Sub

Sub Open_Trigger(t)
  opener.Stop
  Ask
  shell.Terminate
End Sub

If from = "timer" Then
  Set opener = WScript.CreateObject("KZCore.CTimerManager").CreateTimer(20, True)
  WScript.ConnectObject opener, "Open_"
  shell.Loop
Else
  Ask
End If
