' A late-bound client of Quillmark.dll, run by cscript: creates the control by ProgID,
' checks its defaults, trains on the samples in C:\fontfiles\ and recognises a page.
' Prints "N passed, M failed" and exits with the number of failures.
Option Explicit

Dim passed, failed
passed = 0
failed = 0

Sub Check(ok, what)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAIL: " & what
  End If
End Sub

Function ReadAll(path)
  Dim fso, file
  Set fso = CreateObject("Scripting.FileSystemObject")
  ReadAll = "<missing " & path & ">"
  If fso.FileExists(path) Then
    Set file = fso.OpenTextFile(path, 1)
    ReadAll = ""
    If Not file.AtEndOfStream Then ReadAll = file.ReadAll
    file.Close
  End If
End Function

On Error Resume Next
Dim fso, ocr
Set fso = CreateObject("Scripting.FileSystemObject")
Set ocr = CreateObject("Quillmark.OCR")
If Err.Number <> 0 Then
  Check False, "CreateObject(""Quillmark.OCR""): " & Hex(Err.Number)
  WScript.Echo passed & " passed, " & failed & " failed"
  WScript.Quit failed
End If

Check ocr.Filename = "", "Filename starts empty"
Check ocr.TextFilename = "c:\fontfiles\blah.txt", "TextFilename default"
Check ocr.Engine = "c:\fontfiles\blah.net", "Engine default"

ocr.Engine = "C:\Quillmark\quillmark.net"
ocr.Filename = "C:\Quillmark\page.bmp"
ocr.TextFilename = "C:\Quillmark\page.txt"
Check Err.Number = 0, "setting the properties"
Check ocr.Engine = "C:\Quillmark\quillmark.net", "Engine reads back"

Err.Clear
ocr.Train
Check Err.Number = 0, "Train: " & Hex(Err.Number)
Check fso.FileExists("C:\Quillmark\quillmark.net"), "Train writes the Engine file"
Check fso.FileExists("C:\blahset.txt"), "Train writes C:\blahset.txt"

Err.Clear
ocr.OCR
Check Err.Number = 0, "OCR: " & Hex(Err.Number)
Dim expected, actual
expected = ReadAll("C:\Quillmark\expected.txt")
actual = ReadAll("C:\Quillmark\page.txt")
Check actual = expected, "recognised text " & Chr(34) & actual & Chr(34) & _
      " expected " & Chr(34) & expected & Chr(34)
Check fso.FileExists("C:\fontfiles\output\char0of0.bmp"), "OCR dumps the first glyph"
Check fso.FileExists("C:\fontfiles\output\char1of3.bmp"), "OCR dumps the last glyph"

ocr.Filename = "C:\Quillmark\no such page.bmp"
Err.Clear
ocr.OCR
Check Err.Number = &H80004005, "OCR of a missing page raises E_FAIL: " & Hex(Err.Number)
Err.Clear
Check ReadAll("C:\Quillmark\page.txt") = expected, "a failed OCR keeps the text file"

Set ocr = Nothing
WScript.Echo passed & " passed, " & failed & " failed"
WScript.Quit failed
