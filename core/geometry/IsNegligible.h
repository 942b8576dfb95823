#pragma once
// The program's test for a length too small to matter: at most the path
// library's point tolerance.

bool IsNegligible(double x);
