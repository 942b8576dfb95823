Sub Main(a, b)
  ' comment
End Sub
Function F()
End Function
