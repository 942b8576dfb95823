#pragma once
// Reading the solid of an STL part from an STL file, for the STL part and the
// sliced STL part alike. It lives with the STL part's own reading
// (CStlPart.cpp), whose messages it reports.

#include <filesystem>

class CStlSolid;

// Reads an STL file of exactly one solid into solid (its triangles replaced,
// its maps reset). Failures are reported (64774, 64775); with verify a
// defective mesh asks 64776 and No refuses it. solid changes only on success.
bool ImportSingleStlSolid(const std::filesystem::path& path, bool verify, CStlSolid& solid);
