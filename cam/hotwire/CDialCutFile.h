#pragma once
// The header values (section "CutFile") and the writer of ".cut" script files: a
// short header naming foam, table and wire heat, then one line per point with the
// time to reach it and both towers' positions, always in millimetres.

#include <filesystem>
#include <string>

class CPointList;
class MachineProgram;

class CDialCutFile {
public:
    static constexpr const char* kSection = "CutFile";

    // Reads the keys; the cutting speed comes from the options store.
    CDialCutFile();

    // The dialog's OK: fast speed at least 0.01, heat at most 100; all five keys are written.
    void OnOk(const std::string& foamName, const std::string& tableName, double fastSpeed, int heat);

    // The file text, lines ending in "\n", and the total time in seconds; nothing
    // when the lists differ in length. With program, every number of the lines is
    // recorded there (millimetres and seconds) for the check before writing.
    bool BuildCutFile(const CPointList& left, const CPointList& right, std::string& text, double& totalSeconds,
                      MachineProgram* program = nullptr) const;
    // Writes the file and tells the total cutting time: 1 on success, 0 otherwise
    // (unequal lists, a number the machine must not get, or a file that cannot be
    // written: reported, the old one kept).
    int WriteCutFile(const std::filesystem::path& fileName, const CPointList& left, const CPointList& right) const;

    std::string FoamName = "default";
    std::string TableName = "default";
    double CutSpeed = 0.0;   // mm/s
    double FastSpeed = 4.0;  // mm/s
    int Heat = 50;           // percent
};

// "Total cutting time = 2' : 5"" for 125.7 s; a time that is not a number of
// seconds a program could take shows as 0.
std::string FormatTotalCuttingTime(double seconds);
