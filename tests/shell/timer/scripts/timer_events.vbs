' Trigger reaches a script's sink with the timer as its argument, while the script
' sleeps (WScript.Sleep keeps messages flowing) or runs the shell's loop.
Option Explicit
Dim shell, timer, count, started, elapsed, due, same, second, loops
Set shell = WScript.CreateObject("CShell")
Set timer = shell.CreateTimer()
WScript.Echo timer.Period & " " & timer.Running

count = 0
same = True
Sub Tick_Trigger(fired)
  count = count + 1
  If Not fired Is timer Then same = False
End Sub
WScript.ConnectObject timer, "Tick_"
timer.Period = 50
started = shell.GetTimeMS
timer.Start
WScript.Sleep 1000
timer.Stop
elapsed = shell.GetTimeMS - started
due = Int(elapsed / 50)
' Never more firings than the clock allows, and none lost to drift.
WScript.Echo CStr(count <= due + 1) & " " & CStr(count >= due - 2) & " " & CStr(same)

loops = 0
Sub Loop_Trigger(fired)
  loops = loops + 1
  If loops = 3 Then shell.Terminate
  If loops = 5 Then fired.Stop
End Sub
Set second = WScript.CreateObject("CTimerManager").CreateTimer(20, False)
WScript.ConnectObject second, "Loop_"
second.Start
shell.Loop
WScript.Echo loops & " " & second.Running
' With no timer scheduled and no frame, nothing could end a wait: the loop returns.
shell.Loop
WScript.Echo loops & " " & second.Running
