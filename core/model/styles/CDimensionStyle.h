/*
 * Keeps the dimension settings as plain public fields with their start values, and fixes in
 * VisitStored which of them make up a record and in what order. Read, Write and IsEqual all run
 * through that one template, so a field left out of it is neither saved nor compared. The field
 * types set the widths in the record and thus belong to the file format as much as the order does.
 * The table adds folder storage and list filling to the common style table.
 */
#pragma once
// The settings that govern how a dimension is drawn and how its value is
// written; and the table of them that every collection owns.

#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "core/model/styles/StyleTable.h"

#include <cstdint>
#include <filesystem>
#include <string>

class CMemFile;

// A copyable value: its members are held directly, so the default copy takes over everything,
// including the fields that are not stored.
class CDimensionStyle {
public:
    // Sets the lengths that have no start value below, because those depend on the drawing scale.
    CDimensionStyle();
    virtual ~CDimensionStyle() = default;
    CDimensionStyle(const CDimensionStyle&) = default;
    CDimensionStyle& operator=(const CDimensionStyle&) = default;
    void Copy(const CDimensionStyle& other) { *this = other; }

    // withName must match the flag used for writing, since nothing in the record tells whether a
    // name follows. False leaves the style partly read.
    bool Read(CMemFile& file, bool withName);
    bool Write(CMemFile& file, bool withName) const;
    // Every stored field but the description (and the name and the two
    // texts, which are not stored): whole numbers exactly, reals within
    // kStyleCompareTolerance, the line patterns by name, the text styles with
    // CTextStyle::IsEqual.
    bool IsEqual(const CDimensionStyle& other) const;

    // One ".qst" file: the record without its name, which is the file's base name.
    bool LoadFromFile(const std::filesystem::path& path);
    bool SaveToFile(const std::filesystem::path& path) const;

    // Stands at the head of every record. The record has no field tags or lengths, so this string
    // is the only mark of its layout.
    static constexpr const char* kVersion = "v1.00";
    static constexpr const char* kFileExtension = ".qst";

    // Reads (a reader visitor) or writes (a writer visitor) the stored fields
    // in their stored order, the name excepted.
    template <class Visitor>
    void VisitStored(Visitor& v);

    // VisitStored passes over this text and the next: they are lost on saving and ignored by
    // IsEqual, but Copy takes them along.
    std::string textBefore;
    std::string textAfter;
    // Handled by Read and Write themselves, after the visited fields and only on request.
    std::string name;
    // Must stay the first visited field, because IsEqual leaves it out by starting at index 1.
    std::string description;
    int16_t dimLineColour = -2;
    // The index and the pattern itself are both stored. IsEqual compares the index exactly but the
    // pattern only by its name.
    int16_t dimLinePatternIndex = -2;
    CLinePattern dimLinePattern;
    int16_t dimLineWeight = -2;
    float extendBeyondTicks = 0.0f;
    // No start value here: the constructor derives it from the drawing scale. The same holds for
    // the other lengths below that lack one.
    float baselineSpacing;
    // The flags are uint8_t and not bool, so each takes exactly one byte in the record.
    uint8_t suppressDimLine1 = 0;
    uint8_t suppressDimLine2 = 0;
    int16_t extLineColour = -2;
    int16_t extLine1PatternIndex = -2;
    CLinePattern extLine1Pattern;
    int16_t extLine2PatternIndex = -2;
    CLinePattern extLine2Pattern;
    int16_t extLineWeight = -2;
    uint8_t suppressExtLine1 = 0;
    uint8_t suppressExtLine2 = 0;
    float extendBeyondDimLines;
    float extLineOffset;
    uint8_t fixedLengthExtLines = 0;
    // Unlike the lengths set by the constructor, this start value is not divided by the drawing
    // scale.
    float fixedExtLineLength = 2.0f;
    int16_t arrow1Kind = 0;
    int16_t arrow2Kind = 0;
    int16_t leaderArrowKind = 0;
    float arrowSize;
    int16_t centerMarkType = 1;
    float centerMarkSize;
    int16_t arcLengthSymbol = 0;
    // Pi / 4, that is 45 degrees in radians. The reserved fields are stored and compared like the
    // others; dropping one would shift everything behind it in the record.
    double reservedAngle = 0.7853981633974483;
    CTextStyle textStyle;
    int16_t textColour = -2;
    int16_t textFillColour = -10;
    float textHeight;
    float reservedFactor = 1.0f;
    uint8_t drawTextFrame = 0;
    int16_t textVerticalPlacement = 0;
    int16_t textHorizontalPlacement = 0;
    float textOffset;
    int16_t textAlignment = 0;
    int16_t fitOption = 0;
    uint8_t suppressArrowsIfNoFit = 0;
    int16_t textMovedPlacement = 0;
    int16_t reservedWord = 0;
    float featureScale = 1.0f;
    uint8_t placeTextManually = 0;
    uint8_t forceDimLineInside = 0;
    int16_t linearFormat = 1;
    int16_t linearPrecision = 4;
    int16_t reservedWord2 = 0;
    // A character kept as one byte; as a uint8_t it is read and written as a number.
    uint8_t decimalSeparator = '.';
    double roundOff = 0.0;
    std::string prefix;
    std::string suffix;
    double linearScale = 1.0;
    uint8_t reservedFlag = 0;
    uint8_t suppressLeading = 0;
    uint8_t suppressTrailing = 0;
    uint8_t suppressZeroFeet = 1;
    uint8_t suppressZeroInches = 1;
    int16_t angularFormat = 0;
    int16_t angularPrecision = 2;
    uint8_t angularSuppressLeading = 0;
    uint8_t angularSuppressTrailing = 0;
    uint8_t showAlternateUnits = 0;
    int16_t altFormat = 1;
    int16_t altPrecision = 4;
    double altMultiplier = 25.4;
    double altRoundOff = 0.0;
    std::string altPrefix;
    std::string altSuffix;
    uint8_t altSuppressLeading = 0;
    uint8_t altSuppressTrailing = 0;
    uint8_t altSuppressZeroFeet = 1;
    uint8_t altSuppressZeroInches = 1;
    int16_t altPlacement = 0;
    int16_t toleranceMethod = 0;
    int16_t tolerancePrecision = 4;
    double toleranceUpper = 0.0;
    double toleranceLower = 0.0;
    // Scales have the start value 1, which leaves sizes unchanged, and do not depend on the
    // drawing scale.
    float toleranceTextScale = 1.0f;
    int16_t toleranceVerticalPosition = 1;
    uint8_t tolSuppressLeading = 0;
    uint8_t tolSuppressTrailing = 0;
    uint8_t tolSuppressZeroFeet = 1;
    uint8_t tolSuppressZeroInches = 1;
    int16_t altTolerancePrecision = 4;
    uint8_t altTolSuppressLeading = 0;
    uint8_t altTolSuppressTrailing = 0;
    uint8_t altTolSuppressZeroFeet = 1;
    uint8_t altTolSuppressZeroInches = 1;
};

// Items handed to lists carry the table index as their value, so a list must be filled again after
// the table changes.
class CDimensionStyleTable : public CStyleTable<CDimensionStyle, true> {
public:
    // Also makes sure that a standard style exists once the folder has been loaded.
    bool LoadFolder(const std::filesystem::path& folder);
    bool SaveFolder(const std::filesystem::path& folder) const;
    // One item per valid style: name, description, value = index; no images.
    bool FillListCtrl(CStyleList& list, bool keepSelection) const;
    // The valid styles, then "more Dimension Stiles....." (value -4).
    void FillCombo(CStyleList& combo) const;
};

// The order of these calls is the stored form: moving, adding or removing one makes existing
// records unreadable. The comma operator evaluates strictly from left to right, so the order
// within a line is fixed as well. A field of a new type also needs support in the visitors.
template <class Visitor>
void CDimensionStyle::VisitStored(Visitor& v)
{
    // First on purpose: the comparison skips exactly this position.
    v(description);
    v(dimLineColour), v(dimLinePatternIndex), v(dimLinePattern), v(dimLineWeight);
    v(extendBeyondTicks), v(baselineSpacing), v(suppressDimLine1), v(suppressDimLine2);
    v(extLineColour), v(extLine1PatternIndex), v(extLine1Pattern), v(extLine2PatternIndex), v(extLine2Pattern);
    v(extLineWeight), v(suppressExtLine1), v(suppressExtLine2), v(extendBeyondDimLines), v(extLineOffset);
    v(fixedLengthExtLines), v(fixedExtLineLength), v(arrow1Kind), v(arrow2Kind), v(leaderArrowKind), v(arrowSize);
    // The text style is a whole nested record with its own name, read and written in the middle of
    // this one.
    v(centerMarkType), v(centerMarkSize), v(arcLengthSymbol), v(reservedAngle), v(textStyle);
    v(textColour), v(textFillColour), v(textHeight), v(reservedFactor), v(drawTextFrame);
    v(textVerticalPlacement), v(textHorizontalPlacement), v(textOffset), v(textAlignment), v(fitOption);
    v(suppressArrowsIfNoFit), v(textMovedPlacement), v(reservedWord), v(featureScale);
    v(placeTextManually), v(forceDimLineInside), v(linearFormat), v(linearPrecision), v(reservedWord2);
    v(decimalSeparator), v(roundOff), v(prefix), v(suffix), v(linearScale), v(reservedFlag);
    v(suppressLeading), v(suppressTrailing), v(suppressZeroFeet), v(suppressZeroInches);
    v(angularFormat), v(angularPrecision), v(angularSuppressLeading), v(angularSuppressTrailing);
    v(showAlternateUnits), v(altFormat), v(altPrecision), v(altMultiplier), v(altRoundOff), v(altPrefix), v(altSuffix);
    v(altSuppressLeading), v(altSuppressTrailing), v(altSuppressZeroFeet), v(altSuppressZeroInches);
    v(altPlacement), v(toleranceMethod), v(tolerancePrecision), v(toleranceUpper), v(toleranceLower);
    v(toleranceTextScale), v(toleranceVerticalPosition);
    v(tolSuppressLeading), v(tolSuppressTrailing), v(tolSuppressZeroFeet), v(tolSuppressZeroInches);
    v(altTolerancePrecision);
    v(altTolSuppressLeading), v(altTolSuppressTrailing), v(altTolSuppressZeroFeet), v(altTolSuppressZeroInches);
}
