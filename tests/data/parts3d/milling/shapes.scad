// Milling fixtures: openscad -D 'shape="cylinder"' -o cylinder.stl shapes.scad
shape = "cylinder";
if (shape == "cylinder") cylinder(r = 20, h = 40, $fn = 96);
if (shape == "twistbox") linear_extrude(height = 40, twist = 90, slices = 20) square([30, 16], center = true);
if (shape == "torus") rotate_extrude($fn = 48) translate([18, 0]) circle(r = 7, $fn = 24);
if (shape == "notched") translate([-15, -15, 0]) difference() { cube([30, 30, 40]); translate([15, 7, -1]) cube([20, 16, 42]); }
