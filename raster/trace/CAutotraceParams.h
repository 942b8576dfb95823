#pragma once
// Every switch, factor and limit of the tracing fitters, kept in the settings
// file's section "AutotraceSettings". Factors multiply the tracing tolerance;
// the values counted in pixels are multiplied by the pixel size.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

struct CAutotraceParams {
    static constexpr const char* kSection = "AutotraceSettings";

    int32_t Save = 0;
    int32_t UseArcs = 1;
    int32_t UseCircles = 1;
    int32_t UseEllipses = 1;
    int32_t UseSplines = 1;
    int32_t UseSmartPol = 1;
    int32_t EliminaCorti = 0;
    double UseArcsTollFactor = 1.0;
    double UseCirclesTollFactor = 1.0;
    double UseEllipsesTollFactor = 1.0;
    double UseSplinesTollFactor = 1.0;
    double UseSmartPolTollFactor = 1.0;
    double EliminaCortiLenPix = 4.0;
    double LenMinSega1 = 12.0;
    double LenMinSega2 = 2.0;
    int32_t ApprossimaLineePol = 1;
    int32_t ApprossimaArchiPol = 1;
    double ApprossimaLineePolTollFactor = 0.5;
    double ApprossimaArchiPolTollFactor = 0.5;
    double SplineMinStep = 16.0;
    double SplineMaxSegLen = 100.0;
    double SplineMaxLen = 8.0;
    double SplineMinLenSegArea = 20.0;
    int32_t SmartPolEnableSpline = 0;
    int32_t SmartPolEnableSplineTang = 1;

    // One stored value: its key and where it lives in the record.
    struct Key {
        std::string_view name;
        int32_t CAutotraceParams::*intMember;
        double CAutotraceParams::*doubleMember;
    };
    // All keys in declaration order ("Save" first).
    static const std::vector<Key>& Keys();

    // Loads from the settings file (a given file for tests; empty: the program's).
    CAutotraceParams() = default;
    explicit CAutotraceParams(const std::filesystem::path& file) { Load(file); }

    void SetDefaults() { *this = CAutotraceParams(); }
    // The defaults, then every key found in the section.
    void Load(const std::filesystem::path& file = {});
    // "Save" is read back from the file, never written; the other keys are
    // written. False when the file cannot be written.
    bool Store(const std::filesystem::path& file = {});

    bool operator==(const CAutotraceParams&) const = default;
};
