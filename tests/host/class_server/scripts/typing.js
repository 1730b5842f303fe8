// Characters queued for the current frame reach a text edit as UTF-16, inside and outside
// the code page, through the module's own loop.
var shell = new ActiveXObject("KZCore.CShell");
var frame = shell.CreateFrame(10, 10, 120, 60, true, 0);
var edit = new ActiveXObject("KZCore.CTextEdit");
edit.window = frame.Window;
frame.Window.GrabFocus();
shell.ShowFrame(frame);
shell.Flush();
var keys = [0x20AC, 0x4E2D, 0xE9, 97];
for (var k = 0; k < keys.length; ++k) shell.EnqueKey(keys[k]);
shell.Flush();
var codes = "";
for (var i = 0; i < edit.text.length; ++i) codes += " " + edit.text.charCodeAt(i);
WScript.Echo("typed" + codes);
shell.DestroyFrame(frame);
WScript.Echo("done");
