' A user's session with the contacts application, played as real pointer and key input
' (the Host object posts the system's own messages) while the application's loop runs.
' The test puts this text in front of the application's own, whose Option Explicit it
' drops, and runs the two as one script. A timer plays one step at a time: the loop
' takes a timer's turn only when every message posted before it has been handled.
Option Explicit

Dim sessionSteps, sessionNext, sessionTimer, sessionTimers, sessionLetter
sessionSteps = Array( _
  "menu f i", _
  "click 140 8", _
  "click 40 54", _
  "click 324 88", "key 8", "key 8", "key 8", "type 999", "key 13", _
  "menu c n", _
  "type Marie Curie", "key 9", "type 555-0101", "key 9", "type marie@radium.example", "key 9", "type Sorbonne", _
  "click 245 buttons", _
  "click 120 24", _
  "click 40 54", "click 295 buttons", _
  "click 20 8", _
  "click 250 126", "type Lab", "key 27", _
  "click 40 40", "key 40", "click 230 145", "click 245 buttons", _
  "menu f e", _
  "menu f x")
sessionNext = 0
Set sessionTimers = WScript.CreateObject("KZCore.CTimerManager")
Set sessionTimer = sessionTimers.CreateTimer(60, True)
WScript.ConnectObject sessionTimer, "Session_"

' One step a turn, and the next a whole period after it: a late turn that the timer made up
' for at once would post a second step before the loop had handled the first.
Sub Session_Trigger(t)
  t.Stop
  If PlayStep() Then t.Start
End Sub

' Posts the next step's input; False once there is none left.
Function PlayStep()
  Dim parts, x, y, text, frameWindow
  PlayStep = True
  If sessionLetter <> "" Then
    ' The menu opened since the last turn: its item's letter chooses.
    Host.PressKey Asc(UCase(sessionLetter))
    sessionLetter = ""
    Exit Function
  End If
  If sessionNext > UBound(sessionSteps) Then
    PlayStep = False
    Exit Function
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
    Case "menu"
      ' Alt and the menu's letter open it, once the loop has made the letter a character;
      ' the item's letter follows on the next turn, which the open menu's loop delivers.
      Host.KeyDown 18
      Host.PressKey Asc(UCase(parts(1)))
      Host.KeyUp 18
      sessionLetter = parts(2)
    Case "type"
      text = Mid(sessionSteps(sessionNext - 1), 6)
      Host.TypeText text
  End Select
End Function
