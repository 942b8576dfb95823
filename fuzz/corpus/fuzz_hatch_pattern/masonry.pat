;; Hatch patterns for the import
*ANSI31, ANSI Iron, Brick, Stone masonry
45, 0,0, 0,3.175
*ANSI37, ANSI Lead, Zinc, Magnesium
45, 0,0, 0,3.175
135, 0,0, 0,3.175
*DASHED, Dashed lines
0, 0,0, 0,6.35, 3.175,-3.175
90, 1.5,-2, 0.5,6.35, 3.175,-1.5,0,-1.5
*SHORT, Lines of under five numbers
0,0,0
45,0,0,0
