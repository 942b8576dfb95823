#pragma once
// A named set of font settings that texts, attributes and dimensions carry a
// copy of, and the table of them that every collection owns.

#include "core/model/styles/StylePreview.h"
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
    // Names byte for byte, the other fields exactly or, for reals, within
    // kStyleCompareTolerance; a height of 0 (not fixed) matches any height.
    bool IsEqual(const CTextStyle& other) const;

    // One ".tst" file: the record without its name, which is the file's base name.
    bool LoadFromFile(const std::filesystem::path& path);
    bool SaveToFile(const std::filesystem::path& path) const;
    // A sample text in this style, cx x cy pixels.
    bool MakePreviewBitmap(CPreviewBitmap& bitmap, int cx, int cy, bool whiteBackground) const;

    static constexpr const char* kVersion = "v1.00";
    static constexpr const char* kFileExtension = ".tst";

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

class CTextStyleTable : public CStyleTable<CTextStyle, true> {
public:
    // Replaces the table by the ".tst" files of the folder; false, table
    // unchanged, when the folder does not exist.
    bool LoadFolder(const std::filesystem::path& folder);
    // Writes a file per named style, then removes the folder's other ".tst" files.
    bool SaveFolder(const std::filesystem::path& folder) const;

    // Previews 75 x 20 on white, one item per valid style (value: its index).
    bool FillListCtrl(CStyleList& list, bool keepSelection) const;
    // Previews 40 x 20, then "more Text Styles....." (value -4).
    void FillToolbarCombo(CStyleList& combo) const;
    // Previews 30 x 20 (narrow) or 75 x 20 on white, no "more" entry.
    void FillDialogCombo(CStyleList& combo, bool narrow) const;

private:
    void FillCombo(CStyleList& combo, int width, bool white, bool withMore) const;
};
