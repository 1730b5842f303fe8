Option Explicit
Dim border
border = KZ_BORDER_THIN
