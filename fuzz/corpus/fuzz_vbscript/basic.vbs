Dim a(3)
For i = 0 To 3
  a(i) = i * 2
Next
Sub S(x)
  MsgBox x & "!"
End Sub
S Join(Split("a b"), "-")
On Error Resume Next
x = 1 / 0
If Err.Number > 0 Then y = 1 Else y = 2
Select Case y
 Case 1, 2
  z = "a"
 Case Else
  z = "b"
End Select
Do While k < 3: k = k + 1: Loop
