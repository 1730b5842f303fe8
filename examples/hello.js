// A first application in JScript for any script host, once the module is registered:
//   regsvr32 kzcore.dll               (with "pCOM" naming the registration library)
//   cscript hello.js [words...]
// Which classes this build offers, a picture drawn on an image's canvas and read back,
// events where the script host connects them, and the arguments.

WScript.Echo("Hello from " + WScript.ScriptName);

var names = ["CSystem", "CShell", "KZClipboard", "KZSysInfo", "CHostedWindow", "CScrollBar",
             "CWrappedString", "CTextEdit", "CGridBase", "CPopupKeyboard", "CSymbianLauncher",
             "CPersistenceManager", "CWin32Persistence", "CNativeFormatter", "CAudioManager",
             "CLocalizationManager", "CFileManager", "CPDBManager", "CSocketManager",
             "CSerialManager", "CTimerManager", "CInputBox", "CMessageBox", "CImageFactory"];
var available = 0;
for (var i = 0; i < names.length; i++) {
  try {
    WScript.CreateObject("KZCore." + names[i]);
    available++;
    WScript.Echo("  " + names[i] + ": created");
  } catch (e) {
    // 0x80004002: made, but no IDispatch to hand a script.
    var note = e.number == -2147467262 ? "created, with no automation interface (it serves the module's other classes)"
                                       : "not available";
    WScript.Echo("  " + names[i] + ": " + note);
  }
}
WScript.Echo(available + " of " + names.length + " classes can be used by scripts");

function hex(value) { return value.toString(16).toUpperCase(); }

var shell = WScript.CreateObject("KZCore.CShell");
var image = shell.CreateImage(3, 2, 24, false, 0, 0, 0);
var canvas = image.GetCanvas();
canvas.PenColor = 0x0000FF;  // colours are 0x00BBGGRR: this is red
canvas.DrawHorizontalLine(0, 0, 2);
canvas.Pixel(2, 1) = 0x1E140A;
WScript.Echo("A " + image.Width + " by " + image.Height + " image reads back " + hex(canvas.Pixel(1, 0)) +
             " at 1,0 and " + hex(canvas.Pixel(2, 1)) + " at 2,1");

// Events: a frame's root window paints when the loop runs, where the host connects events.
function Root_Painting(window, paintCanvas) {
  WScript.Echo("The root window painted itself, " + window.Width + " pixels wide");
}
var frame = shell.CreateFrame(40, 40, 160, 100, true, 1);
try {
  WScript.ConnectObject(frame.window, "Root_");
  frame.window.Invalidate();
  shell.Flush();
} catch (e) {
  WScript.Echo("This script host connects no events (" + (e.description || "error " + hex(e.number >>> 0)) + ")");
}
shell.DestroyFrame(frame);

for (var n = 0; n < WScript.Arguments.length; n++) {
  WScript.Echo("Argument " + (n + 1) + ": " + WScript.Arguments(n));
}
