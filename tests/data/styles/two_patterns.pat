stray line before any header
; comment
*A, desc
0, 0,0, 0,0.125, 0.125,-0.0625
  *B
45, 0,0, 0,10
