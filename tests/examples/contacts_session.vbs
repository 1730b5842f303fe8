' A user's session with the contacts application, played as real pointer and key input
' (the Host object posts the system's own messages) while the application's loop runs.
' The test puts this text in front of the application's own, whose Option Explicit it
' drops, and runs the two as one script. A timer plays one step at a time: the loop
' takes a timer's turn only when every message posted before it has been handled.
Option Explicit

Dim sessionSteps, sessionNext, sessionTimer, sessionTimers
sessionSteps = Array( _
  "click 10 8", "click 30 25", _
  "click 140 24", _
  "click 40 69", _
  "click 324 104", "key 8", "key 8", "key 8", "type 999", "key 13", _
  "click 40 8", "click 60 25", _
  "type Marie Curie", "key 9", "type 555-0101", "key 9", "type marie@radium.example", "key 9", "type Sorbonne", _
  "click 245 buttons", _
  "click 120 40", _
  "click 40 69", "click 295 buttons", _
  "click 20 24", _
  "click 250 142", "type Lab", "key 27", _
  "click 40 55", "key 40", "click 230 161", "click 245 buttons", _
  "click 10 8", "click 30 39", _
  "click 10 8", "click 30 53")
sessionNext = 0
Set sessionTimers = WScript.CreateObject("KZCore.CTimerManager")
Set sessionTimer = sessionTimers.CreateTimer(60, True)
WScript.ConnectObject sessionTimer, "Session_"

Sub Session_Trigger(t)
  Dim parts, x, y, text, frameWindow
  If sessionNext > UBound(sessionSteps) Then
    t.Stop
    Exit Sub
  End If
  parts = Split(sessionSteps(sessionNext), " ")
  sessionNext = sessionNext + 1
  Select Case parts(0)
    Case "click"
      x = CInt(parts(1))
      If parts(2) = "buttons" Then
        ' The form's buttons sit at the bottom, above the status line.
        Set frameWindow = WScript.CreateObject("KZCore.CShell").GetCurrentFrame().window
        y = frameWindow.Height - 30
      Else
        y = CInt(parts(2))
      End If
      Host.PointerDown x, y
      Host.PointerUp x, y
    Case "key"
      Host.PressKey CLng(parts(1))
    Case "type"
      text = Mid(sessionSteps(sessionNext - 1), 6)
      Host.TypeText text
  End Select
End Sub
