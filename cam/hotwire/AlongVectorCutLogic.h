#pragma once
// What the Along-vector cut dialog does, without its window: the wire follows
// one line (the caller's profile) instead of the contours of parts. The line
// is reversed, scaled and placed on the block, optionally offset by half the
// kerf, joined to the home position at both ends when asked, and handed to the
// engine as its single path; files and controllers as in the Simple cut.

#include "cam/hotwire/CutLogicBase.h"
#include "core/geometry/CRect2D.h"
#include "core/model/entities/CCurve.h"

#include <filesystem>
#include <string>

// The values of the dialog's controls, lengths in millimetres.
struct AlongVectorCutValues {
    int applyKerf = 0;
    int applyHome = 1;
    double kerf = 2.0;
    double offsetX = 10.0;
    double offsetY = 10.0;
    double homeX = 0.0;
    double homeY = 0.0;
    double scale = 1.0;
    int invert = 0;
    // As in the Simple cut; -1 when none is chosen.
    int application = 0;
};

class CAlongVectorCutLogic : public CCutLogicBase {
public:
    static constexpr const char* kSection = "AlongVectorCut";
    static constexpr int kPathColour = 5;

    // The scale starts at 1 at every opening (it is written, never read).
    void ReadSettings(const IniFilePath& store);
    void WriteSettings(const IniFilePath& store) const;

    // The caller's profile (not owned; null: nothing to cut).
    void SetSource(const CCurve* source) { m_source = source; }

    AlongVectorCutValues values;

    // The profile as placed on the block.
    CCurve& Vector() { return m_vector; }

    // The vector placed at the offset, the axes and the block size text of
    // the vector alone (the home legs do not count).
    void RebuildPreview();
    const std::string& BlockSizeText() const { return m_blockSizeText; }
    const CRect2D& VectorFrame() const { return m_frame; }

    // "Create cut Path": settings written, the cut line (kerf offset when
    // asked and possible, else the vector with a message), the home legs, the
    // engine's single path shown. False when there is nothing to cut.
    bool CreateCutPath(const IniFilePath& store);

    int WriteApplicationFile(const std::filesystem::path& file, const IniFilePath& store);
    std::filesystem::path ApplicationTempFile() const;

private:
    const CCurve* m_source = nullptr;
    CCurve m_vector{-1};
    CRect2D m_frame;
    std::string m_blockSizeText;
};
