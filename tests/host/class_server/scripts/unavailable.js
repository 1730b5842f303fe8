// A class the module does not offer is refused with the script host's own error, and
// the script goes on with the classes it does offer.
try {
  new ActiveXObject("KZCore.CSymbianLauncher");
  WScript.Echo("created");
} catch (e) {
  WScript.Echo("refused " + (e.number & 0xFFFF).toString(16).toUpperCase() + ": " + e.description);
}
var made = new ActiveXObject("KZCore.CShell");
WScript.Echo("then an image " + made.CreateImage(2, 3, 24, false, 0, 0, 0).Height + " high");
WScript.Echo("done");
