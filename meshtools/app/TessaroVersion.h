#pragma once
// TessaroTools' version as its start-up, its drawings and its error log show it,
// and the program-wide values its start sets apart from Ombrix's.

#include <string>

inline constexpr const char* kTessaroVersion = "1.02";
// Written into the file information of the drawings it saves.
inline constexpr const char* kTessaroVersionText = "TessaroTools 1.02";
// What the error log's system information ends with.
inline constexpr const char* kTessaroProductLine = "Tessaro Tools v1";
// Where the error report is mailed, and the web address the About box links to.
inline constexpr const char* kTessaroSupportAddress = "support@tessarotools.example";
inline constexpr const char* kTessaroWebAddress = "https://www.tessarotools.example";

// "Tessaro Tools v1 - 1.02".
std::string TessaroProductVersionLine();

// Adds the system information to the in-memory error log: the processors, then
// the product and version line as the last line.
void AddTessaroSystemInformation();

// The path library's tolerances of a TessaroTools run: point factor 1000 first,
// then the base 1e-7 (Ombrix starts at 1e-8).
inline constexpr double kTessaroPathPointFactor = 1000.0;
inline constexpr double kTessaroPathTolerance = 1e-7;
void SetTessaroPathTolerances();
