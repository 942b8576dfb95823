"ADD_VERTEX","Add new vertex",34080,2
"AI_MOLC","Make Object's layer current",33751,14
"AI_SELALL","Select all",33148,3
"AI_SELALL_AL","Select all objects in current Layer",33823,3
"AI_SELINV","Toggle selection",33149,3
"AI_SELLAST","Select last modified objects",33260,3
"AI_SELNONE","Unselect all",33147,3
"ALIGN","Align",33888,2
"ARC","Arc: 3 Points",33177,1
"ARC_CON","Arc: Continue",33990,1
"ARC_CSA","Arc: Center, Start, Angle",33190,1
"ARC_CSE","Arc: Center, Start, End",33189,1
"ARC_CSL","Arc: Center, Start, Length",33191,1
"ARC_SCA","Arc: Start, Center, Angle",33183,1
"ARC_SCE","Arc: Start, Center, End",33182,1
"ARC_SCL","Arc: Start, Center, Length",33184,1
"ARC_SEA","Arc: Start, End, Angle",33186,1
"ARC_SED","Arc: Start, End, Direction",33187,1
"ARC_SER","Arc: Start, End, Radius",33188,1
"AREA","Area",33896,5
"ARRAY","Grid Array",33884,2
"BLOCK","Make Block....",33994,9
"BLOCKS","Blocks manager...",34013,9
"BREAK","Break",33877,2
"BREAK_P","Simple Break",33873,2
"CHAMFER","Chamfer",33878,2
"CIRCLE","Circle: Center, Radius",33212,1
"CIRCLE_2P","Circle: 2 Points",33214,1
"CIRCLE_3P","Circle: 3 Points",33215,1
"CIRCLE_CD","Circle: Center, Diameter",33213,1
"CIRCLE_TTR","Circle: Tangent, Tangent , Radius",33216,1
"CIRCLE_TTT","Circle: Tangent, Tangent, Tangent",33217,1
"CLEANSCREENON","Clean screen",33755,6
"CONNSEL","Connect lines",33243,2
"COPY","Copy",33238,2
"COPYBASE","Copy with Base Point",33236,4
"COPYCLIP","Copy",33233,4
"COPY_ALIGN","Copy and Align",33890,2
"CPOLYGON","Select all objects included or clipped by polygon",33811,4
"CSTYLE","Modify current Text Style",34063,7
"CUTCLIP","Cut",33235,4
"DELXLINE","Clear construction lines",33585,2
"DEL_VERTEX","Delete vertex",34081,2
"DIST","Distance",33894,5
"DIVIDE","Point: Divide",33225,1
"DLINE","Double Polyline",33229,1
"ELLIPSE","Ellipse: Axis, Ends",33221,1
"ELLIPSE_A","Ellipse: Arc",33222,1
"ELLIPSE_C","Ellipse: Center",33220,1
"ERASE","Clear",33150,4
"EXPLODE","Explode",33892,2
"EXTEND","Extend",33871,2
"FILLET","Fillet",33881,2
"FROM","From...",33791,5
"FULLBREAK","Full break",33151,2
"F_INTERSECT","Region: Fast Intersect",34240,1
"F_REGION","Region: Fast Create Region",34238,1
"F_REGION_AI","Region: Fast Add Island to Region",34239,1
"F_SUBTRACT","Region: Fast Subtract",34242,1
"F_UNION","Region: Fast Union",34241,1
"ID","ID Point",33895,5
"INSERT","Block....",34007,9
"INSERT_PART","Block from a Part Library....",34058,9
"INTERSECT","Region: Intersect",33831,1
"INTERSECT_1MUL","Region: Intersect one region with more regions",33832,1
"INVERT_ROT","Invert sense of rotation",34093,2
"LAYOUT","Modify current Printing layout",34046,12
"LAYOUTS","Printing layouts manager....",34040,12
"LENGTHEN","Lengthen",33866,2
"LIMITS","Drawing limits",34054,7
"LINE","Line: Line",33171,1
"LINE_PP","Line: Perpendicular, perpendicular",34079,1
"LINE_PT","Line: Perpendicular, tangent",34078,1
"LINE_TP","Line: Tangent, perpendicular",34077,1
"LINE_TT","Line: Tangent, tangent",34076,1
"M2P","Mid between two points...",33804,5
"MATH_PLINE_C","Mathematical curve: Cartesian: y = f(x)",34178,1
"MATH_PLINE_CP","Mathematical curve: Cartesian parametric: x = f(t) ; y = g(t)",34180,1
"MATH_PLINE_P","Mathematical curve: Polar: r = f(a)  with r=radius; a=angle",34182,1
"MATH_PLINE_PP","Mathematical curve: Polar parametric: r = f(t) ; a = g(t) with r=radius; a=angle",34183,1
"MEASURE","Point: Measure",33226,1
"MIRROR","Mirror",33239,2
"MOVE","Move",33848,2
"MOVE_START_POINT","Move starting point",34092,2
"MOVE_UCS_ORIGIN","Move Coordinate Origin",33976,5
"MPOINT","Point: Multiple Point",33224,1
"NEW_LAYOUT","New Printing layout",34043,12
"NUSCALE","Anisotropic Scale",33996,2
"OFFSET","Offset",33240,2
"OPTIONS","Options....",34061,5
"PASTECLIP","Paste",33234,4
"PASTEORIG","Paste to Original Coordinates",33571,4
"PLINE","Polyline",33228,1
"POINT","Point: Single Point",33223,1
"POLAR_ARRAY","Polar Array",33885,2
"POLYGON","Polygon",33230,1
"PROPERTY","Properties....",34071,2
"PURGE","Purge unused and empty elements",34170,2
"RAY","Ray",33173,1
"RECTANG","Rectangle",33231,1
"REDO","Redo",33227,4
"REGEN","Regenerate",33688,6
"REGEN_TEXT","Text: Apply modified styles to Texts",33840,1
"REGION","Region: Create Region (converting outer elements to a region)",33797,1
"REGION_ADD_LH","Region: Add lightening holes",34172,1
"REGION_AI","Region: Add Island to Region (converting boundary elements to an island)",33806,1
"REGION_AI_BY_IP","Region: Add Island by inner point",33814,1
"REGION_BY_IP","Region: Create Region by inner point",33813,1
"REGION_DI","Region: Delete Island",33807,1
"REGION_DIP","Region: Delete Island and convert to polyline",33808,1
"REGION_SPLIT","Region: Split/cut in more parts",34171,1
"ROTATE","Rotate",33857,2
"SCALE","Scale",33862,2
"SELMODE0","Hide Grip points for selected objects",33587,4
"SELMODE1","Show Grip points for selected objects",33588,4
"SHAPE1","Smart Shape",33232,1
"SHEAR","Shear a specified axis (constant area)",34009,2
"SHEAR_A","Shear a specified axis (assonometric)",34010,2
"SHEAR_X","Shear Y axis (constant area)",33998,2
"SHEAR_X_A","Shear Y axis (assonometric)",34004,2
"SHEAR_Y","Shear X axis (constant area)",34001,2
"SHEAR_Y_A","Shear X axis (assonometric)",34003,2
"SPLINE","Spline",33219,1
"STRETCH","Stretch",33864,2
"SUBTRACT","Region: Subtract",33830,1
"TEXT","Text: Single line text",33839,1
"TEXTC","Text: Curved Text on an object",33844,1
"TEXTM","Text: Multiline text",33841,1
"TO_ARCS","Polyline: convert little adiacent segments to arcs",33241,2
"TO_N_SEGMENTS","Polyline: approximate to N segments (all with the same length)",34161,2
"TO_SEGMENTS","Polyline: approximate arcs to segments",34160,2
"TO_SPLINE","Polyline: convert to Spline",34173,2
"TRIM","Trim",33869,2
"TT","Temporary Track point",33815,5
"U","Undo",33152,4
"UNION","Region: Union",33829,1
"WPOLYGON","Select all objects included in polygon",33586,4
"XLINE","Construction line",33172,1
"ZOOM","Zoom",0,6
"SNAP","Snap settings",0,8
"RADIAL","Radial snap",0,8
"REGION_BY_IP_TOPO","Region: by inner point, topological",0,1
"REGION_AI_BY_IP_TOPO","Region: by inner point with islands, topological",0,1
