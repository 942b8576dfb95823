#pragma once
// The advanced settings of a cutting path: home positions of both towers
// before and after the path, and the per-tower linear transformation that the
// machine-file writers apply to the coordinates they write. Tower 0 is the
// left tower (XY side), tower 1 the right tower (UV side).

#include <cstdint>
#include <string>

class CMemFile;
class CQVKCurves;
class IniFilePath;

class CAdvancedPathSettings {
public:
    static constexpr int kTowers = 2;
    // Bytes of the block that Save writes.
    static constexpr std::size_t kBlockSize = 145;

    // Built-in values, then the user defaults.
    CAdvancedPathSettings();
    virtual ~CAdvancedPathSettings() = default;
    CAdvancedPathSettings(const CAdvancedPathSettings&) = default;
    CAdvancedPathSettings& operator=(const CAdvancedPathSettings&) = default;

    void Reset();
    // An empty section name reads or writes GetSectionName(); keys missing in
    // the file keep the current values.
    void ReadSettings(const IniFilePath& store, const std::string& section);
    void WriteSettings(const IniFilePath& store, const std::string& section) const;
    // The user defaults in the program's settings file.
    void LoadDefaults();
    void SaveDefaults() const;

    static const char* GetSectionName() { return "AdvancedPathSettings"; }
    static const char* GetDefaultsSectionName() { return "AdvancedPathSettings_Default"; }
    static const char* GetVersion100() { return "v1.00"; }

    // 0 for a null file, else the block is written and 1 returned.
    int Save(CMemFile* file) const;
    // 0 for a null file and for a block that is not a whole "v1.00" block
    // (message 64033); the record is then unchanged. 1 when read.
    int Load(CMemFile* file);

    // Coordinates as the writers put them into machine files: in the user's
    // unit (MapX, MapY) or in millimetres (MapXMM, MapYMM).
    double MapX(double x, int tower) const;
    double MapY(double y, int tower) const;
    double MapXMM(double x, int tower) const { return x * m_kx[tower] + m_ox[tower]; }
    double MapYMM(double y, int tower) const { return y * m_ky[tower] + m_oy[tower]; }

    // The source's entities scaled and moved as the tower's transformation
    // says, into destination. Nothing for a null collection.
    void TransformCurves(CQVKCurves* source, CQVKCurves* destination, int tower) const;

    bool operator==(const CAdvancedPathSettings& other) const;

    int32_t m_applyHomeIn = 0;
    double m_xHomeIn[kTowers] = {0, 0};
    double m_yHomeIn[kTowers] = {0, 0};
    int32_t m_applyHomeOut = 0;
    double m_xHomeOut[kTowers] = {0, 0};
    double m_yHomeOut[kTowers] = {0, 0};
    double m_kx[kTowers] = {1, 1};
    double m_ky[kTowers] = {1, 1};
    double m_ox[kTowers] = {0, 0};
    double m_oy[kTowers] = {0, 0};
};
