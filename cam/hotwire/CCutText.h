#pragma once
// Foam letters: a typed text becomes the regions of its letters in a chosen
// font, one line under the other, in a scratch drawing that the simple cut,
// the foam-cutting wizard or a drawing file takes. The settings of the "Cut a
// text" dialog live here too, so that the dialog only moves values.

#include <memory>
#include <string>
#include <vector>

class CCadDrawing;
class CQVKCurves;
class IniFilePath;

// The four font styles, in the order of the style list and of CTextStyle.
inline constexpr const char* kCutTextStyleNames[4] = {"Normal", "Bold", "Italic", "Bold Italic"};
// How a line break of the text is kept in the settings file.
inline constexpr const char* kStoredLineBreak = "@~@~@";

struct CutTextSettings {
    bool backwards = false;
    bool upsideDown = false;
    std::string fontName = "Arial";
    int fontStyle = 0;     // index into kCutTextStyleNames
    double height = 50.0;  // mm
    double widthFactor = 1.0;
    double obliqueAngle = 0.0;  // radians
    double spacingX = 1.0;      // factors of the font's own spacing
    double spacingY = 1.0;
    std::string text = "Demo text";  // lines end with LF
    bool showGrid = false;

    void Read(const IniFilePath& store);
    // False when a value could not be written.
    bool Write(const IniFilePath& store) const;
};

// The width factor between 0.1 and 20; the slant between -60 and 60 degrees.
double ClampCutTextWidthFactor(double factor);
double ClampCutTextSlant(double radians);

// The lines of a typed text: split at each LF, a CR right before it dropped.
std::vector<std::string> SplitCutTextLines(const std::string& text);
// The text as the settings file keeps it, and back (line breaks as LF).
std::string StoreCutText(const std::string& text);
std::string RestoreCutText(const std::string& stored);

// The scratch drawing of the settings' text: each non-empty line a text at
// (0, y), exploded into its letters' regions (one group per letter, named by
// the letter); y steps down by height x Y spacing x 1.5 for every line.
std::unique_ptr<CCadDrawing> BuildCutTextDrawing(const CutTextSettings& settings);

// The preview grid's step: 1, times 10 while the visible height holds more
// than 50 steps.
double CutTextGridStep(double visibleHeight);

// Whether two entities in a row carry the same group (a letter of several
// pieces, which the wizard may keep together).
bool CutTextHasGroupedLetters(const CQVKCurves& letters);
