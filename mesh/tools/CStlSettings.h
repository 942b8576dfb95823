#pragma once
// The STL tools' settings (section "StlSettings") and the one road by which
// the tools read and write STL files: a file is brought to millimetres when
// read and to the chosen output unit when written. An object is made for one
// operation, so a change of the settings takes effect at the next one.
//
// When the settings say to ask for the unit of a file, the question goes
// through a port that the user interface installs (the unit dialog); without
// one the question counts as cancelled.

#include "core/geometry/3d/C3DBox.h"

#include <filesystem>
#include <optional>
#include <string>

class CStlFile;
class CStlFileArray;

enum class StlFileUnit { Millimetres = 0, Inches = 1 };

// Asks the unit of an STL file whose extents (in the file's own numbers when
// reading, in millimetres when writing) are given; nullopt when cancelled.
class IStlUnitQuestion {
public:
    virtual ~IStlUnitQuestion() = default;
    virtual std::optional<StlFileUnit> AskStlUnit(const C3DBox& extents) = 0;
};

// Installs the question (null: none) and returns the previous one.
IStlUnitQuestion* SetStlUnitQuestion(IStlUnitQuestion* question);

// The information line of the unit question: the sizes as plain numbers.
std::string StlUnitQuestionText(const C3DBox& extents);

// How the unit of a file that is read is decided.
enum class StlInputUnit { AskAlways = 0, MillimetresOrAskBelowSize = 1, Millimetres = 2, Inches = 3, ProgramUnit = 4 };
// The unit a file is written in.
enum class StlOutputUnit { AskAlways = 0, Millimetres = 1, Inches = 2, ProgramUnit = 3 };

class CStlSettings {
public:
    static constexpr const char* kSection = "StlSettings";
    static constexpr double kDefaultTolerance = 0.1;
    static constexpr double kMinTolerance = 0.01;
    static constexpr double kMaxTolerance = 2.0;
    static constexpr double kDefaultInputUnitSize = 20.0;
    static constexpr int kDefaultInputUnitType = 1;
    static constexpr int kDefaultOutputUnitType = 3;
    // A unit factor this close to 1 leaves the coordinates alone.
    static constexpr double kUnitFactorTolerance = 1e-7;
    static constexpr double kMMPerInch = 25.4;

    // Reads the six keys of the section (the defaults for missing ones).
    CStlSettings();

    // The settings dialog's OK: the tolerance kept within 0.01 .. 2.0, then
    // the six keys written in order. False when the settings file cannot be written.
    bool Store();
    // "Reset to default": the default values, then Store.
    bool ResetToDefault();

    // Reads the file at path into file (which the caller has emptied) and
    // brings it to millimetres. With firstSolidOnly, a file of several solids
    // keeps only the first one (after saying so). False, with every problem
    // reported except a cancelled unit question, and no solid left when the
    // file was not read or the question was cancelled.
    bool LoadStlFile(CStlFile& file, const std::filesystem::path& path, bool firstSolidOnly) const;
    // Asks for a file name proposing suggestedName, then SaveStlFile. False
    // when nothing was written.
    bool SaveStlFileAs(CStlFile& file, const std::string& suggestedName) const;
    // Writes every solid of file to path in the output unit (one numbered
    // file per solid when there are several); file itself stays in millimetres.
    bool SaveStlFile(CStlFile& file, const std::filesystem::path& path) const;

    // The factor that brings a file of these extents (its own numbers) to
    // millimetres; nullopt when the question was cancelled or the type is unknown.
    std::optional<double> InputFactor(const C3DBox& extents) const;
    // The factor a millimetre file is divided by when written; nullopt as above.
    std::optional<double> OutputFactor(const C3DBox& extentsMM) const;

    double tolerance = kDefaultTolerance;  // "TollStlMM", millimetres
    int drawSharpEdges = 1;                // "STL_DRAW_SPIGOLI"
    int smoothing = 1;                     // "STL_APPLY_SMOOTHING"
    int inputUnitType = kDefaultInputUnitType;
    double inputUnitSize = kDefaultInputUnitSize;
    int outputUnitType = kDefaultOutputUnitType;
};

// The open chooser for an ".stl" file; empty when the user cancelled.
std::string ChooseStlFileToOpen();
// A file named path appended to the list, with the first solid of path read
// into it (CStlSettings::LoadStlFile); on failure the file goes again and
// null is returned.
CStlFile* AddStlFileToList(CStlFileArray& files, const std::filesystem::path& path);
