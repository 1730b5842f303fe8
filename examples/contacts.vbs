' contacts.vbs: an address book kept in a Palm record database.
'   ./kz run examples/contacts.vbs [FOLDER] [list | import | export | show]
' Keeps contacts.pdb in FOLDER (the current folder when none is given).
'
' Without a command it opens a window: the frame's menu bar (File, Contact, View), the
' categories as tabs, the list of contacts (the module's grid) sorted by name or by company
' (click a column's heading, or View), and the form of the selected contact, whose fields
' are the module's text edits. Tab goes to the next field, Enter saves, Escape drops the
' changes; Up and Down in the list move the selection, Enter goes on to the form.
' File > Import reads contacts.txt in FOLDER, File > Export writes it:
' one contact a line, name, phone, e-mail, company and category separated by tabs, under
' a heading line. Closing the window saves the database.
'
' With show it opens the window, paints it once and ends (for ./kz run --capture FILE.bmp).
' With another command it does that one thing without a window and ends. A script host that
' delivers no events to the script (Wine's cscript) gets the same: the list, with a word
' on why there is no window.
Option Explicit

' The module's enumeration values, spelt out so that any script host can run this file.
Const OPEN_BY_PATH = 4, OPEN_READ_WRITE = 3, DELETE_REMOVE = 2, FILE_CREATE = 0
Const BORDER_THIN = 1, BRUSH_FILLED = 0, ROP_COPY = 0
Const GRID_SCROLL_VERTICAL = 2, GRID_SELECT_ROW = 2, GRID_LINES_NONE = 0, GRID_BORDER_SINGLE = 1
Const HJUST_RIGHT = 1, HJUST_CENTER = 2, VJUST_TOP = 0
Const IMAGE_CHECK = 17, IMAGE_DOWN_ARROW = 9
Const KEY_BACK = 8, KEY_TAB = 9, KEY_RETURN = 13, KEY_ESCAPE = 27, KEY_UP = 38, KEY_DOWN = 40
Const CONTACT_TYPE = &H44415441     ' "DATA"
Const CONTACT_CREATOR = &H4B5A4354  ' "KZCT"
Const F_NAME = 0, F_PHONE = 1, F_EMAIL = 2, F_COMPANY = 3, FIELD_COUNT = 4
Const CATEGORY_COUNT = 4
Const ALL_CATEGORIES = -1

' Layout, in pixels of the frame's client area.
Const TABS_H = 17, STATUS_H = 15, LIST_W = 168, ROW_H = 14, HEAD_H = 15, COLUMN_2 = 92
Const FIELD_TOP = 44, FIELD_STEP = 19, FIELD_H = 16, LABEL_W = 48
Const BUTTON_W = 46, BUTTON_H = 18, TAB_W = 58

Dim fieldLabels, categoryColors
fieldLabels = Array("Name", "Phone", "E-mail", "Company")
categoryColors = Array(RGB(120, 120, 120), RGB(40, 90, 170), RGB(40, 140, 60), RGB(190, 90, 30))

Dim textHeading
textHeading = "Name" & vbTab & "Phone" & vbTab & "E-mail" & vbTab & "Company" & vbTab & "Category"

Dim colorWindow, colorFace, colorShadow, colorText, colorSelected, colorPaper
colorWindow = RGB(255, 255, 255)
colorFace = RGB(214, 210, 202)
colorShadow = RGB(128, 128, 128)
colorText = RGB(0, 0, 0)
colorSelected = RGB(10, 36, 106)
colorPaper = RGB(236, 233, 222)

Dim shell, frame, root, menu, tabs, heading, emptyList, listWindow, grid, form, status, chooser
Dim fields(3), buttons(2), buttonTitles, buttonCommands, avatars(3), bigAvatars(3), fonts, images
Dim menuItems(15), menuCommands(15), menuCount, sortItems(1), deleteItem
Dim shown, quitting, filter, statusText, rowCount, moving
Dim currentId, editValues(3), loadedValues(3), editCategory, dirty, focusedField, edits(3), loading
buttonTitles = Array("New", "Save", "Delete")
buttonCommands = Array("new", "save", "delete")
filter = ALL_CATEGORIES
focusedField = -1

Dim folder, command, pdb, files, db, dbPath, textPath, categoryNames(3), sortByCompany, textFailed
folder = "."
command = ""
If WScript.Arguments.Count > 0 Then folder = WScript.Arguments(0)
If WScript.Arguments.Count > 1 Then command = LCase(WScript.Arguments(1))
dbPath = folder & "\contacts.pdb"
textPath = folder & "\contacts.txt"
Set pdb = WScript.CreateObject("KZCore.CPDBManager")
Set files = WScript.CreateObject("KZCore.CFileManager")
OpenDatabase
SetSortOrder False

Select Case command
  Case "list": ListContacts
  Case "import", "export"
    If command = "import" Then WScript.Echo ImportText() Else WScript.Echo ExportText()
    If textFailed Then
      CloseDatabase
      WScript.Quit 1
    End If
  Case "", "show": RunWindow
  Case Else
    WScript.Echo "Unknown command " & command & " (list, import, export or show)"
    CloseDatabase
    WScript.Quit 2
End Select
CloseDatabase
If shown Then shell.Flush   ' the last picture, with the final status

' ---- the database ---------------------------------------------------------------------

Sub OpenDatabase()
  Dim i, name
  db = pdb.Open(OPEN_BY_PATH, dbPath, 0, 0, CONTACT_TYPE, CONTACT_CREATOR, OPEN_READ_WRITE)
  If db = 0 And FileExists(dbPath) Then
    ' Someone else's database, or a damaged one: never made over into an empty one.
    WScript.Echo dbPath & " is there but is no contacts database this application can open; it is left as it is"
    WScript.Quit 1
  End If
  If db = 0 Then
    db = pdb.CreateDatabase(dbPath, CONTACT_TYPE, CONTACT_CREATOR)
    Check db <> 0, "create " & dbPath
    Check pdb.CreateTable(db, "contacts", "name string, phone string, email string, company string"), "define the contacts"
    categoryNames(0) = "Unfiled"
    categoryNames(1) = "Business"
    categoryNames(2) = "Personal"
    categoryNames(3) = "Family"
    For i = 0 To CATEGORY_COUNT - 1
      Check pdb.SetCategoryName(db, i, categoryNames(i)), "name the categories"
    Next
    StoreContact 0, Array("Grace Hopper", "555-0142", "grace@navy.example", "Navy"), 1
    StoreContact 0, Array("Ada Lovelace", "555-0117", "ada@engine.example", "Analytical Engines"), 1
    StoreContact 0, Array("Tom Baker", "555-0190", "tom@home.example", ""), 2
  Else
    For i = 0 To CATEGORY_COUNT - 1
      name = ""
      If Not pdb.GetCategoryName(db, i, name) Then name = ""
      If name = "" Then name = "Category " & i
      categoryNames(i) = name
    Next
  End If
End Sub

Function FileExists(path)
  Dim file
  On Error Resume Next
  Set file = files.OpenReadOnlyAsBinary(path)
  FileExists = (Err.Number = 0)
  Set file = Nothing
End Function

Sub CloseDatabase()
  If db = 0 Then Exit Sub
  Check pdb.Close(db), "save " & dbPath
  db = 0
End Sub

Sub SetSortOrder(byCompany)
  sortByCompany = byCompany
  If byCompany Then
    Check pdb.SetSort(db, "company name"), "sort by company"
  Else
    Check pdb.SetSort(db, "name"), "sort by name"
  End If
End Sub

' Stores values (name, phone, e-mail, company) in the contact with unique ID id, or in a
' new contact when id is 0, with its category; answers the contact's unique ID.
Function StoreContact(id, values, category)
  Dim i
  If id <> 0 Then
    Check pdb.FindRecordByID(db, id), "find the contact"
    Check pdb.EditRecord(db), "edit the contact"
  Else
    Check pdb.CreateRecordBySchema(db), "add a contact"
  End If
  For i = 0 To FIELD_COUNT - 1
    Check pdb.WriteFieldAsString(db, i, values(i)), "write the " & LCase(fieldLabels(i))
  Next
  Check pdb.UpdateRecord(db), "store the contact"
  If id = 0 Then id = pdb.RecordUniqueID(db)
  Check pdb.FindRecordByID(db, id), "find the stored contact"
  Check pdb.SetRecordCategoryID(db, category), "file the contact"
  StoreContact = id
End Function

Function ContactValues()
  Dim values(3), i
  For i = 0 To FIELD_COUNT - 1
    values(i) = pdb.GetFieldAsString(db, i)
  Next
  ContactValues = values
End Function

Function CategoryOf(name)
  Dim i
  CategoryOf = 0
  For i = 0 To CATEGORY_COUNT - 1
    If StrComp(categoryNames(i), Trim(name), vbTextCompare) = 0 Then CategoryOf = i
  Next
End Function

Sub Check(ok, what)
  If Not ok Then
    WScript.Echo "Could not " & what & " (database error " & pdb.GetLastError(db) & ")"
    WScript.Quit 1
  End If
End Sub

' ---- import and export ----------------------------------------------------------------


' contacts.txt opened for writing (made over) or for reading; Nothing when it cannot be.
Function OpenText(writing)
  On Error Resume Next
  If writing Then
    Set OpenText = files.OpenAsText(textPath, FILE_CREATE)
  Else
    Set OpenText = files.OpenReadOnlyAsText(textPath)
  End If
  If Err.Number <> 0 Then
    Set OpenText = Nothing
    textFailed = True
  End If
End Function

' Reads contacts.txt: a contact whose name is already there takes the new values.
Function ImportText()
  Dim file, line, parts, values(3), i, added, changed, id
  Set file = OpenText(False)
  If file Is Nothing Then
    ImportText = "Cannot read " & textPath
    Exit Function
  End If
  added = 0
  changed = 0
  Do While file.Peek() <> -1
    line = file.ReadLine()
    parts = Split(line, vbTab)
    If UBound(parts) >= 0 And line <> textHeading Then
      For i = 0 To FIELD_COUNT - 1
        values(i) = ""
        If i <= UBound(parts) Then values(i) = Trim(parts(i))
      Next
      If values(F_NAME) <> "" Then
        id = 0
        If pdb.FindRecordByFieldAsString(db, F_NAME, values(F_NAME)) Then id = pdb.RecordUniqueID(db)
        If id = 0 Then added = added + 1 Else changed = changed + 1
        If UBound(parts) >= 4 Then
          StoreContact id, values, CategoryOf(parts(4))
        Else
          StoreContact id, values, 0
        End If
      End If
    End If
  Loop
  Set file = Nothing
  ImportText = "Imported " & (added + changed) & " contacts (" & added & " new) from contacts.txt"
End Function

Function ExportText()
  Dim file, more, count, values
  Set file = OpenText(True)
  If file Is Nothing Then
    ExportText = "Cannot write " & textPath
    Exit Function
  End If
  file.WriteLine textHeading
  count = 0
  more = pdb.MoveFirst(db)
  Do While more
    values = ContactValues()
    file.WriteLine values(F_NAME) & vbTab & values(F_PHONE) & vbTab & values(F_EMAIL) & vbTab & _
                   values(F_COMPANY) & vbTab & categoryNames(pdb.RecordCategoryID(db))
    count = count + 1
    more = pdb.MoveNext(db)
  Loop
  Set file = Nothing
  ExportText = "Exported " & count & " contacts to contacts.txt"
End Function

Sub ListContacts()
  Dim more, values
  more = pdb.MoveFirst(db)
  Do While more
    values = ContactValues()
    WScript.Echo values(F_NAME) & " (" & categoryNames(pdb.RecordCategoryID(db)) & "): " & _
                 values(F_PHONE) & ", " & values(F_EMAIL) & ", " & values(F_COMPANY)
    more = pdb.MoveNext(db)
  Loop
End Sub

' ---- the window -----------------------------------------------------------------------

Sub RunWindow()
  Dim width, height, i, formW, formH, listH, connected
  Set shell = WScript.CreateObject("KZCore.CShell")
  ' On a screen too small for the frame (a handheld's, ./kz run --screen 160x160), it fills
  ' the screen: what does not fit is cut off, as on the device.
  Dim frameLeft, frameTop, frameW, frameH
  frameLeft = 60
  frameTop = 60
  frameW = 340
  frameH = 280
  If shell.ScreenWidth < frameLeft + frameW Or shell.ScreenHeight < frameTop + frameH Then
    frameLeft = 0
    frameTop = 0
    If shell.ScreenWidth < frameW Then frameW = shell.ScreenWidth
    If shell.ScreenHeight < frameH Then frameH = shell.ScreenHeight
  End If
  Set frame = shell.CreateFrame(frameLeft, frameTop, frameW, frameH, True, BORDER_THIN)
  frame.Title = "Contacts"
  On Error Resume Next
  WScript.ConnectObject frame, "Frame_"
  connected = (Err.Number = 0)
  On Error GoTo 0
  If Not connected Then
    ' Without events nothing paints nor answers the pointer: offer what works without them.
    shell.DestroyFrame frame
    WScript.Echo "This script host delivers no events, so the window cannot be used here;"
    WScript.Echo "the commands list, import and export work. The contacts in " & dbPath & ":"
    ListContacts
    Exit Sub
  End If
  Set images = WScript.CreateObject("KZCore.CImageFactory")
  LoadFonts
  MakeAvatars
  MakeMenu   ' first: the menu bar takes its height from the frame's window

  Set root = frame.window
  width = root.Width
  height = root.Height
  formW = width - LIST_W
  formH = height - TABS_H - STATUS_H
  listH = height - TABS_H - HEAD_H - STATUS_H
  Set tabs = MakeWindow(root, 0, 0, width, TABS_H, "Tabs_")
  Set heading = MakeWindow(root, 0, TABS_H, LIST_W, HEAD_H, "Heading_")
  Set emptyList = MakeWindow(root, 0, TABS_H + HEAD_H, LIST_W, listH, "EmptyList_")
  Set listWindow = MakeWindow(root, 0, TABS_H + HEAD_H, LIST_W, listH, "")
  MakeList
  Set form = MakeWindow(root, LIST_W, TABS_H, formW, formH, "Form_")
  Set status = MakeWindow(root, 0, height - STATUS_H, width, STATUS_H, "Status_")
  For i = 0 To FIELD_COUNT - 1
    ' The form draws each field's frame; the text edit inside it draws and edits the text.
    Set fields(i) = MakeWindow(form, LABEL_W + 1, FIELD_TOP + i * FIELD_STEP + 1, formW - LABEL_W - 8, FIELD_H - 2, "Field_")
    Set edits(i) = MakeEdit(fields(i))
  Next
  Set chooser = MakeWindow(form, LABEL_W, FIELD_TOP + FIELD_COUNT * FIELD_STEP, 90, FIELD_H, "Chooser_")
  For i = 0 To 2
    Set buttons(i) = MakeWindow(form, 6 + i * (BUTTON_W + 4), formH - BUTTON_H - 6, BUTTON_W, BUTTON_H, "Button_")
  Next

  ReloadRows
  If rowCount > 0 Then SelectRow 0 Else NewContact
  SetStatus rowCount & " contacts in contacts.pdb"
  listWindow.Children.GrabFocus   ' the window the grid draws on takes the keys
  shell.ShowFrame frame
  root.Invalidate
  shown = True
  If command = "show" Then Exit Sub   ' painted once, for a picture (kzrun --capture)
  Do While Not quitting
    shell.Loop
  Loop
End Sub

Function MakeWindow(parent, x, y, w, h, prefix)
  Dim window
  Set window = parent.CreateChildWindow(x, y, w, h, True)
  If prefix <> "" Then WScript.ConnectObject window, prefix
  Set MakeWindow = window
End Function

Function MakeEdit(window)
  Dim edit
  Set edit = WScript.CreateObject("KZCore.CTextEdit")
  Set edit.window = window
  edit.MultiLine = False
  edit.MaxLength = 40
  edit.MarginSize = 3
  If fonts(0) <> -1 Then edit.CurrentFont = fonts(0)
  WScript.ConnectObject edit, "Edit_"
  Set MakeEdit = edit
End Function

' The list is the module's grid: two columns, whole rows selected, a vertical scroll bar
' when the rows do not fit. It draws its cells through Grid_PaintCell, for the pictures.
' Each row keeps its contact's unique ID and category as the item data of its two cells.
Sub MakeList()
  Set grid = WScript.CreateObject("KZCore.CGridBase")
  grid.Rows = 0
  grid.Cols = 2
  grid.SetFlags True, False, False, True, False, False, False
  grid.ScrollBars = GRID_SCROLL_VERTICAL
  grid.SelectionType = GRID_SELECT_ROW
  grid.GridLines = GRID_LINES_NONE
  grid.borderStyle = GRID_BORDER_SINGLE
  grid.ForeColor = colorShadow
  grid.DefaultRowHeight = ROW_H
  grid.OwnerDraw = True
  grid.InitWindow listWindow
  grid.ColWidth(0) = COLUMN_2 - 1
  grid.ColWidth(1) = LIST_W - COLUMN_2 - 1
  WScript.ConnectObject grid, "Grid_"
End Sub

Sub LoadFonts()
  Dim manager, i
  Set manager = shell.FontManager
  fonts = Array(manager.GetFont("KZPalm", 0, False, False, False, 11, 32, 126), _
                manager.GetFont("KZPalm", 0, False, True, False, 11, 32, 126), _
                manager.GetFont("KZPalm", 0, False, False, False, 14, 32, 126))
  For i = 0 To 2
    If fonts(i) = 0 Then fonts(i) = -1   ' none of that kind: the canvas's own font
  Next
End Sub

' A rectangle filled with fill and outlined with edge.
Sub Box(c, x, y, w, h, fill, edge)
  c.BrushStyle = BRUSH_FILLED
  c.BrushColor = fill
  c.PenColor = edge
  c.DrawRectangle x, y, w, h
End Sub

Sub UseFont(canvas, index)
  If fonts(index) <> -1 Then canvas.CurrentFont = fonts(index)
End Sub

' A picture of a person for each category, drawn once into masked images: small ones for
' the list and the category chooser, large ones for the form.
Sub MakeAvatars()
  Dim i
  For i = 0 To CATEGORY_COUNT - 1
    Set avatars(i) = MakeAvatar(12, categoryColors(i))
    Set bigAvatars(i) = MakeAvatar(30, categoryColors(i))
  Next
End Sub

Function MakeAvatar(size, color)
  Dim image, canvas, clear, head
  clear = RGB(255, 0, 255)
  Set image = shell.CreateImage(size, size, 24, False, &HFF0000, &HFF00, &HFF)
  Set canvas = image.GetCanvas()
  canvas.BrushStyle = BRUSH_FILLED
  canvas.BrushColor = clear
  canvas.Erase
  canvas.PenColor = color
  canvas.BrushColor = color
  head = size \ 2
  canvas.DrawEllipse size \ 4, 0, head, head
  canvas.DrawRoundRectangle 0, head + 1, size, size - head + 2, size \ 3
  image.TransparentColor = clear
  image.Masked = True
  Set MakeAvatar = image
End Function

' ---- the menu -------------------------------------------------------------------------

' The frame's menu bar; each command is found by the handle of its item. An ampersand marks
' the letter that chooses the item from the keyboard (Alt and the letter on the bar).
Sub MakeMenu()
  Dim file, contact, view
  Set menu = frame.Menu
  WScript.ConnectObject menu, "Menu_"
  file = AddMenuItem(0, "&File", "")
  AddMenuItem file, "&Import contacts.txt", "import"
  AddMenuItem file, "&Export contacts.txt", "export"
  AddMenuItem file, "-", ""
  AddMenuItem file, "E&xit", "exit"
  contact = AddMenuItem(0, "&Contact", "")
  AddMenuItem contact, "&New", "new"
  AddMenuItem contact, "&Save", "save"
  deleteItem = AddMenuItem(contact, "&Delete", "delete")
  view = AddMenuItem(0, "&View", "")
  sortItems(0) = AddMenuItem(view, "Sort by &name", "name")
  sortItems(1) = AddMenuItem(view, "Sort by &company", "company")
End Sub

Function AddMenuItem(parent, name, what)
  Dim item
  item = menu.CreateMenuItem(parent)
  menu.MenuItemName(item) = name
  If what <> "" Then
    menuItems(menuCount) = item
    menuCommands(menuCount) = what
    menuCount = menuCount + 1
  End If
  AddMenuItem = item
End Function

Sub Menu_MenuItemChosen(m, item)
  Dim i
  For i = 0 To menuCount - 1
    If menuItems(i) = item Then RunCommand menuCommands(i)
  Next
End Sub

' The menu shows which sort is on and whether there is a contact to delete.
Sub UpdateMenu()
  If IsEmpty(menu) Then Exit Sub
  menu.MenuItemChecked(sortItems(0)) = Not sortByCompany
  menu.MenuItemChecked(sortItems(1)) = sortByCompany
  menu.MenuItemEnabled(deleteItem) = (currentId <> 0)
End Sub

' ---- rows of the list -----------------------------------------------------------------

Sub ReloadRows()
  Dim more, category, row
  If IsEmpty(grid) Then Exit Sub
  moving = True
  grid.Rows = 0
  rowCount = 0
  more = pdb.MoveFirst(db)
  Do While more
    category = pdb.RecordCategoryID(db)
    If filter = ALL_CATEGORIES Or category = filter Then
      grid.AddItem pdb.GetFieldAsString(db, F_NAME) & vbTab & pdb.GetFieldAsString(db, F_COMPANY), -1
      row = grid.NewRow
      grid.ItemData(row, 0) = pdb.RecordUniqueID(db)
      grid.ItemData(row, 1) = category
      rowCount = rowCount + 1
    End If
    more = pdb.MoveNext(db)
  Loop
  moving = False
  ' The grid painted each row as it came, before the row had its item data.
  grid.Refresh
  listWindow.visible = (rowCount > 0)   ' an empty list shows the word on what to do beneath
End Sub

Function RowOf(id)
  Dim i
  RowOf = -1
  For i = 0 To rowCount - 1
    If grid.ItemData(i, 0) = id Then RowOf = i
  Next
End Function

' The grid makes the row current (and shows it); the form shows its contact.
Sub SelectRow(row)
  If row < 0 Or row >= rowCount Then Exit Sub
  moving = True
  grid.Row = row
  moving = False
  LoadContact grid.ItemData(row, 0)
End Sub

Sub LoadContact(id)
  Dim values, i
  Check pdb.FindRecordByID(db, id), "find the contact"
  values = ContactValues()
  For i = 0 To FIELD_COUNT - 1
    editValues(i) = values(i)
  Next
  editCategory = pdb.RecordCategoryID(db)
  currentId = id
  ShowEdits
  InvalidateForm
End Sub

Sub NewContact()
  Dim i
  For i = 0 To FIELD_COUNT - 1
    editValues(i) = ""
  Next
  editCategory = 0
  If filter <> ALL_CATEGORIES Then editCategory = filter
  currentId = 0
  If Not IsEmpty(grid) Then
    moving = True
    grid.Row = -1
    moving = False
  End If
  ShowEdits
  InvalidateForm
  FocusField F_NAME
End Sub

' The values of the contact being edited go into the text edits, and count as unchanged.
Sub ShowEdits()
  Dim i
  For i = 0 To FIELD_COUNT - 1
    loadedValues(i) = editValues(i)
  Next
  dirty = False
  UpdateMenu
  If IsEmpty(edits(0)) Then Exit Sub
  loading = True
  For i = 0 To FIELD_COUNT - 1
    edits(i).text = editValues(i)
  Next
  loading = False
End Sub

Sub SaveContact()
  Dim values(3), i, row
  If editValues(F_NAME) = "" Then
    SetStatus "A contact needs a name"
    FocusField F_NAME
    Exit Sub
  End If
  For i = 0 To FIELD_COUNT - 1
    values(i) = editValues(i)
  Next
  currentId = StoreContact(currentId, values, editCategory)
  dirty = False
  ReloadRows
  row = RowOf(currentId)
  If row >= 0 Then
    SelectRow row
  Else
    NewContact   ' filed under a category that the tabs do not show now
  End If
  SetStatus "Saved " & values(F_NAME)
End Sub

Sub DeleteContact()
  Dim name, row
  If currentId = 0 Then
    NewContact
    Exit Sub
  End If
  Check pdb.FindRecordByID(db, currentId), "find the contact"
  name = pdb.GetFieldAsString(db, F_NAME)
  Check pdb.DeleteRecordEx(db, DELETE_REMOVE), "delete the contact"
  row = grid.Row
  ReloadRows
  If row >= rowCount Then row = rowCount - 1
  If row >= 0 Then SelectRow row Else NewContact
  SetStatus "Deleted " & name
End Sub

' ---- commands -------------------------------------------------------------------------

' Leaving a contact keeps what was typed into it, as a handheld's address book does.
Sub KeepEdits()
  If dirty And editValues(F_NAME) <> "" Then SaveContact
End Sub

Sub RunCommand(what)
  If what <> "delete" Then KeepEdits
  Select Case what
    Case "import"
      SetStatus ImportText()
      ReloadRows
      If rowCount > 0 Then SelectRow 0 Else NewContact
    Case "export": SetStatus ExportText()
    Case "exit": Quit
    Case "new": NewContact
    Case "save": SaveContact
    Case "delete": DeleteContact
    Case "name": Resort False
    Case "company": Resort True
  End Select
End Sub

Sub Resort(byCompany)
  Dim id, row
  id = currentId
  SetSortOrder byCompany
  UpdateMenu
  ReloadRows
  row = RowOf(id)
  If row >= 0 Then SelectRow row
  heading.Invalidate
  SetStatus "Sorted by " & SortName()
End Sub

Function SortName()
  SortName = "name"
  If sortByCompany Then SortName = "company"
End Function

Sub ShowCategory(category)
  KeepEdits
  filter = category
  ReloadRows
  If rowCount > 0 Then SelectRow 0 Else NewContact
  tabs.Invalidate
End Sub

Sub Quit()
  If dirty Then SaveContact
  quitting = True
  SetStatus "Saved " & pdb.NumRecords(db) & " contacts to contacts.pdb"
  shell.Terminate
End Sub

Sub SetStatus(text)
  statusText = text
  If Not IsEmpty(status) Then status.Invalidate
End Sub

Sub InvalidateForm()
  Dim i
  If IsEmpty(form) Then Exit Sub
  form.Invalidate
  For i = 0 To FIELD_COUNT - 1
    fields(i).Invalidate
  Next
  chooser.Invalidate
End Sub

Sub FocusField(index)
  Dim previous
  previous = focusedField
  focusedField = index
  If IsEmpty(form) Then Exit Sub
  If index >= 0 Then fields(index).GrabFocus
  If previous <> index Then form.Invalidate
End Sub

' ---- the category tabs ----------------------------------------------------------------

Sub Tabs_Painting(w, c)
  Dim i, name, x
  Box c, 0, 0, w.Width, w.Height, colorPaper, colorPaper
  c.PenColor = colorShadow
  c.DrawHorizontalLine w.Height - 1, 0, w.Width
  UseFont c, 0
  For i = -1 To CATEGORY_COUNT - 1
    x = 2 + (i + 1) * TAB_W
    If i = ALL_CATEGORIES Then name = "All" Else name = categoryNames(i)
    If i = filter Then
      Box c, x, 2, TAB_W - 4, w.Height - 2, colorWindow, colorShadow
      UseFont c, 1
    Else
      Box c, x, 3, TAB_W - 4, w.Height - 4, colorFace, colorShadow
      UseFont c, 0
    End If
    c.PenColor = colorText
    c.DrawTextWrapped x, 4, TAB_W - 4, w.Height - 5, HJUST_CENTER, VJUST_TOP, name
  Next
End Sub

Sub Tabs_PointerDown(w, x, y, s)
  Dim tab
  tab = (x - 2) \ TAB_W - 1
  If tab >= ALL_CATEGORIES And tab < CATEGORY_COUNT And tab <> filter Then ShowCategory tab
End Sub

' ---- the list -------------------------------------------------------------------------

' The column headings above the grid; a press on one sorts by it.
Sub Heading_Painting(w, c)
  Dim arrow
  Box c, 0, 0, w.Width, w.Height, colorFace, colorShadow
  c.DrawVerticalLine COLUMN_2 - 3, 0, w.Height
  UseFont c, 1
  c.PenColor = colorText
  c.DrawText 16, 2, "Name"
  c.DrawText COLUMN_2, 2, "Company"
  Set arrow = images.image(IMAGE_DOWN_ARROW)
  If sortByCompany Then
    c.DrawImage w.Width - arrow.Width - 4, 5, arrow.Width, arrow.Height, arrow, 0, 0, ROP_COPY
  Else
    c.DrawImage COLUMN_2 - arrow.Width - 7, 5, arrow.Width, arrow.Height, arrow, 0, 0, ROP_COPY
  End If
End Sub

Sub Heading_PointerDown(w, x, y, s)
  KeepEdits
  Resort (x >= COLUMN_2 - 3)
End Sub

' Under the grid, seen while the grid is hidden because no contact is filed here.
Sub EmptyList_Painting(w, c)
  Box c, 0, 0, w.Width, w.Height, colorWindow, colorShadow
  UseFont c, 0
  c.PenColor = colorShadow
  c.DrawTextWrapped 4, 10, w.Width - 8, 40, HJUST_CENTER, VJUST_TOP, "No contacts here. Contact > New adds one."
End Sub

Sub Grid_PaintCell(c, font, row, col, x, y, w, h, isSelected)
  If isSelected Then
    Box c, x, y, w, h, colorSelected, colorSelected
    c.PenColor = colorWindow
  Else
    Box c, x, y, w, h, colorWindow, colorWindow
    c.PenColor = colorText
  End If
  UseFont c, 0
  If col = 0 Then
    c.DrawImage x + 1, y + 1, 12, 12, avatars(grid.ItemData(row, 1)), 0, 0, ROP_COPY
    c.DrawText x + 15, y + 1, Fit(grid.TextMatrix(row, 0), 13)
  Else
    c.DrawText x + 2, y + 1, Fit(grid.TextMatrix(row, 1), 12)
  End If
End Sub

Function Fit(text, length)
  Fit = text
  If Len(text) > length Then Fit = RTrim(Left(text, length - 2)) & "..."
End Function

' The pointer or a key made another row current: what was typed is kept, then the row's
' contact is shown (keeping may have reloaded the rows, so the contact is found again).
Sub Grid_GridBaseSelectCell()
  ShowChosenRow
End Sub

Sub Grid_GridBaseKeySelectCell()
  ShowChosenRow
End Sub

Sub ShowChosenRow()
  Dim id
  If moving Or grid.Row < 0 Then Exit Sub
  id = grid.ItemData(grid.Row, 0)
  KeepEdits
  FocusField -1
  SelectRow RowOf(id)
End Sub

Sub Grid_GridBaseClick()
  FocusField -1
End Sub

' Enter in the list goes on to the contact's name.
Sub Grid_GridBaseKeyCRLF()
  FocusField F_NAME
End Sub

' ---- the form -------------------------------------------------------------------------

Sub Form_Painting(w, c)
  Dim i, heading
  Box c, 0, 0, w.Width, w.Height, colorPaper, colorPaper
  c.DrawImage 8, 6, 30, 30, bigAvatars(editCategory), 0, 0, ROP_COPY
  heading = editValues(F_NAME)
  If heading = "" Then heading = "New contact"
  c.PenColor = colorText
  UseFont c, 2
  c.DrawText 44, 6, Fit(heading, 20)
  UseFont c, 0
  c.PenColor = colorShadow
  c.DrawText 44, 23, Fit(editValues(F_COMPANY), 26)
  c.PenColor = colorText
  For i = 0 To FIELD_COUNT - 1
    c.DrawText 6, FIELD_TOP + i * FIELD_STEP + 2, fieldLabels(i)
    If i = focusedField Then
      Box c, LABEL_W - 1, FIELD_TOP + i * FIELD_STEP - 1, w.Width - LABEL_W - 4, FIELD_H + 2, colorSelected, colorSelected
      Box c, LABEL_W, FIELD_TOP + i * FIELD_STEP, w.Width - LABEL_W - 6, FIELD_H, colorWindow, colorSelected
    Else
      Box c, LABEL_W, FIELD_TOP + i * FIELD_STEP, w.Width - LABEL_W - 6, FIELD_H, colorWindow, colorShadow
    End If
    c.PenColor = colorText
  Next
  c.DrawText 6, FIELD_TOP + FIELD_COUNT * FIELD_STEP + 2, "Category"
  If dirty Then
    c.PenColor = colorShadow
    c.DrawText LABEL_W + 96, FIELD_TOP + FIELD_COUNT * FIELD_STEP + 2, "(changed)"
  End If
End Sub

Function FieldIndex(window)
  Dim i
  FieldIndex = -1
  For i = 0 To FIELD_COUNT - 1
    If fields(i) Is window Then FieldIndex = i
  Next
End Function

Sub Field_PointerDown(w, x, y, s)
  FocusField FieldIndex(w)
End Sub

Sub Field_KeyDown(w, key, s)
  Select Case key
    Case KEY_UP: FocusField ((FieldIndex(w) + FIELD_COUNT - 1) Mod FIELD_COUNT)
    Case KEY_DOWN: FocusField ((FieldIndex(w) + 1) Mod FIELD_COUNT)
  End Select
End Sub

' The text edit does the typing; the form takes the keys that move on, save or go back.
Sub Field_KeyPress(w, key, s)
  Select Case key
    Case KEY_TAB: FocusField ((FieldIndex(w) + 1) Mod FIELD_COUNT)
    Case KEY_RETURN: SaveContact
    Case KEY_ESCAPE
      If currentId <> 0 Then LoadContact currentId Else NewContact
      SetStatus "Changes dropped"
  End Select
End Sub

' A text edit's text changed: typing, or a Tab or Escape that it took as a character too,
' which no field keeps.
Sub Edit_TextChanged()
  Dim i, text, clean, changed
  If loading Then Exit Sub
  changed = False
  loading = True
  For i = 0 To FIELD_COUNT - 1
    text = edits(i).text
    clean = Replace(Replace(text, vbTab, ""), Chr(KEY_ESCAPE), "")
    If clean <> text Then edits(i).text = clean
    editValues(i) = clean
    If clean <> loadedValues(i) Then changed = True
  Next
  loading = False
  dirty = dirty Or changed
  form.Invalidate
End Sub

Sub Chooser_Painting(w, c)
  Dim arrow
  Box c, 0, 0, w.Width, w.Height, colorWindow, colorShadow
  c.DrawImage 3, 2, 12, 12, avatars(editCategory), 0, 0, ROP_COPY
  UseFont c, 0
  c.PenColor = colorText
  c.DrawText 18, 2, categoryNames(editCategory)
  Set arrow = images.image(IMAGE_DOWN_ARROW)
  c.DrawImage w.Width - arrow.Width - 4, (w.Height - arrow.Height) \ 2, arrow.Width, arrow.Height, arrow, 0, 0, ROP_COPY
End Sub

' Each press files the contact under the next category.
Sub Chooser_PointerDown(w, x, y, s)
  editCategory = (editCategory + 1) Mod CATEGORY_COUNT
  dirty = True
  InvalidateForm
End Sub

Function ButtonIndex(window)
  Dim i
  ButtonIndex = -1
  For i = 0 To 2
    If buttons(i) Is window Then ButtonIndex = i
  Next
End Function

Sub Button_Painting(w, c)
  c.BrushStyle = BRUSH_FILLED
  c.BrushColor = colorFace
  c.PenColor = colorShadow
  c.DrawRoundRectangle 0, 0, w.Width, w.Height, 6
  UseFont c, 1
  c.PenColor = colorText
  c.DrawTextWrapped 0, 3, w.Width, w.Height - 3, HJUST_CENTER, VJUST_TOP, buttonTitles(ButtonIndex(w))
  If ButtonIndex(w) = 1 And dirty Then
    c.DrawImage 3, 4, 10, 10, images.image(IMAGE_CHECK), 0, 0, ROP_COPY
  End If
End Sub

Sub Button_PointerUp(w, x, y, s)
  RunCommand buttonCommands(ButtonIndex(w))
End Sub

' ---- the status line and the frame ----------------------------------------------------

Sub Status_Painting(w, c)
  Dim where
  Box c, 0, 0, w.Width, w.Height, colorFace, colorFace
  c.PenColor = colorShadow
  c.DrawHorizontalLine 0, 0, w.Width
  UseFont c, 0
  c.PenColor = colorText
  c.DrawText 4, 2, statusText
  where = rowCount & " shown, by " & SortName()
  c.DrawTextWrapped 0, 2, w.Width - 4, w.Height - 2, HJUST_RIGHT, VJUST_TOP, where
End Sub

Sub Frame_CloseRequest(f)
  Quit
End Sub
