// The shell, an image and its canvas: draw, then read the pixels back.
var shell = new ActiveXObject("KZCore.CShell");
var image = shell.CreateImage(16, 8, 24, false, 0, 0, 0);
var canvas = image.GetCanvas();
WScript.Echo("image " + image.Width + "x" + image.Height);
canvas.PenColor = 0xFF0000;  // blue, as 0x00BBGGRR
canvas.DrawLine(0, 1, 15, 1);
canvas.PenColor = 0x0000FF;  // red
canvas.DrawVerticalLine(9, 0, 7);
canvas.Pixel(5, 6) = 0x1E140A;
function report(x, y) {
  WScript.Echo("pixel " + x + "," + y + " = " + canvas.Pixel(x, y).toString(16).toUpperCase());
}
report(3, 1);
report(9, 4);
report(5, 6);
report(2, 5);
if (WScript.CreateObject("KZCore.CShell") == shell) WScript.Echo("one shell");
WScript.Echo("done");
