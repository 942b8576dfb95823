#pragma once
// A named set of font settings that texts, attributes and dimensions carry a
// copy of, and the table of them that every collection owns.

#include "core/model/styles/StyleTable.h"

#include <cstdint>
#include <filesystem>
#include <string>

class CMemFile;

class CTextStyle {
public:
    CTextStyle();
    virtual ~CTextStyle() = default;
    CTextStyle(const CTextStyle&) = default;
    CTextStyle& operator=(const CTextStyle&) = default;

    bool Read(CMemFile& file, bool withName);
    bool Write(CMemFile& file, bool withName) const;
    // Every field but the name; reals within kStyleCompareTolerance.
    bool IsEqual(const CTextStyle& other) const;

    std::string name;
    std::string fontFace = "Arial";
    uint8_t fontStyle = 0;  // 0 normal, 1 bold, 2 italic, 3 bold italic
    float height;           // 0: not fixed
    uint8_t backwards = 0;
    uint8_t upsideDown = 0;
    float widthFactor = 1.0f;
    float obliqueAngle = 0.0f;  // radians
};

inline constexpr double kStyleCompareTolerance = 1e-7;

class CTextStyleTable : public CStyleTable<CTextStyle, true> {};
