#pragma once
// The program-wide length tolerance: one double that all code reads. It is 0.0
// until the CAD options are applied; the CAD documents then keep it at the
// options' value or the current drawing's precision (never below 1e-6). Long
// operations that need another value save, set and restore it. User-interface
// thread only.

extern double LengthTolerance;
