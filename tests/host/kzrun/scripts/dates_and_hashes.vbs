' A '#' inside a string, a comment or a date literal is no reason to refuse the script.
WScript.Echo "dated " & Year(#1/31/2024#) & " ""#"" " ' # in a comment
REM # in a remark
WScript.Echo "end"
