' A member of a variable that was never Set.
Dim frame, bar
Set bar = frame.Menu
