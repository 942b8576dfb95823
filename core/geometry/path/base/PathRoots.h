// Linear and quadratic root solvers tuned to the library tolerances.
//
// Result convention shared by every caller: -1 when the equation vanishes
// identically, otherwise the number of roots written, in ascending order, with
// a multiplicity of 1 (simple) or 2 (double) per written root. The quadratic
// solvers clear both multiplicity slots first, so unwritten slots hold 0.
#pragma once

#include <cstdint>

// a t + b = 0. The multiplicity (optional) is cleared, then 1 for a root.
int32_t path_roots_linear(double a, double b, double* root, int32_t* mult = nullptr);
// a t^2 + b t + c = 0; roots[2], mult[2].
int32_t path_roots_quadratic(double a, double b, double c, double* roots, int32_t* mult);
// c0 (1-t)^2 + 2 c1 t (1-t) + c2 t^2 = 0; roots[2], mult[2].
int32_t path_roots_bernstein2(double c0, double c1, double c2, double* roots, int32_t* mult);
