#pragma once
// A stack of rotary parts (TwistRot and STL parts) placed one after another
// along the rotary axis, with the settings of the outputs that work on a stack:
// hot-wire cutting on a lathe ("CutLathe") and on a rotating table ("CutTable")
// and lathe-type milling ("MillingLathe"), so that a stack file brings its
// machine settings with it.
//
// The stack file (".spt") is a ZIP archive of "Main.ini" and one part file per
// entry ("Part#<i>.ptw" or "Part#<i>.pstl"). Files pass through a private working
// folder that is empty between saves and loads. Loading reads everything into a
// new stack and takes it over only when all was read: an archive that cannot be
// opened, holds a name outside its folder, another version, a part count without
// its sections or a part file that does not load is reported and leaves the stack
// as it was. Saving writes through a temporary file, so a failure keeps the old
// file.

#include "cam/parts3d/CStackedPartEntry.h"

#include "core/geometry/CRect2D.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CStlPart;
class CTwistRotPart;
class IniBatch;

// One machine's cutting settings (lathe or rotating table).
struct StackedCutSettings {
    double KerfMM = 2.0;
    double XOffsetMM = 0.0;
    double YOffsetMM = 10.0;
    double SafeMM = 10.0;
    int DoubleCut = 0;
    int EndFirst = 0;
    int NoSafe = 0;
    int SempreLento = 1;
    int ExtendInOut = 1;
    int ApplyHomeIn = 0;
    double XHomeInMM = 0.0;
    double YHomeInMM = 0.0;
    double AngleHomeInDeg = 0.0;
    int ApplyHomeOut = 0;
    double XHomeOutMM = 0.0;
    double YHomeOutMM = 0.0;
    double AngleHomeOutDeg = 0.0;

    bool operator==(const StackedCutSettings&) const = default;
    // Every key, a missing one taking the default.
    void Read(const IniBatch& ini, const char* section);
    void Write(IniBatch& ini, const char* section) const;
};

struct StackedMillingSettings {
    int FromTop = 1;
    double ToolDiameterMM = 4.0;
    double XOffsetMM = 0.0;
    double ZOffsetMM = 10.0;
    double SafeMM = 10.0;
    int ApplyHomeIn = 0;
    double XHomeInMM = 0.0;
    double ZHomeInMM = 0.0;
    double AngleHomeInDeg = 0.0;
    int ApplyHomeOut = 0;
    double XHomeOutMM = 0.0;
    double ZHomeOutMM = 0.0;
    double AngleHomeOutDeg = 0.0;
    int Accuracy = 1;  // 0 .. 5

    bool operator==(const StackedMillingSettings&) const = default;
    void Read(const IniBatch& ini, const char* section, const char* accuracyKey);
    void Write(IniBatch& ini, const char* section) const;
};

class CStackedParts {
public:
    static constexpr const char* kFileExtension = ".spt";
    static constexpr const char* kVersion = "v1.00";
    static constexpr const char* kMainIni = "Main.ini";
    static constexpr const char* kLatheSection = "CutLathe";
    static constexpr const char* kTableSection = "CutTable";
    static constexpr const char* kMillingSection = "MillingLathe";
    // Largest stack file, and largest entry read back from it.
    static constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;
    static constexpr uint64_t kMaxEntryBytes = uint64_t{64} << 20;

    // An empty stack with the settings stored by the program; makes the working folder.
    CStackedParts();
    // Removes the working folder and everything in it.
    virtual ~CStackedParts();
    CStackedParts(const CStackedParts&) = delete;
    CStackedParts& operator=(const CStackedParts&) = delete;

    // --- entries -----------------------------------------------------------------------------------
    int GetSize() const { return static_cast<int>(m_entries.size()); }
    CStackedPartEntry* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? m_entries[static_cast<std::size_t>(i)].get() : nullptr;
    }
    CStackedPartEntry* AddPart();
    CStackedPartEntry* InsertPart(int position);
    // Appends (position below 0) or inserts the part under name; the entry owns it.
    CStackedPartEntry* AddTwistRotPart(int position, std::unique_ptr<CTwistRotPart> part, const std::string& name);
    CStackedPartEntry* AddStlPart(int position, std::unique_ptr<CStlPart> part, const std::string& name);
    int FindPartIndex(int partId) const;
    CStackedPartEntry* FindPart(int partId) const;
    void RemovePart(int partId);
    // Exchanges the entries at the two positions (then the layout).
    bool SwapParts(int a, int b);
    void RemoveAllParts();
    int GetLastPartId() const { return m_lastPartId; }

    // --- layout ------------------------------------------------------------------------------------
    void UpdateLayout();
    C3DBox GetExtents() const;
    CRect2D GetSideViewRect() const;
    int GetAccuracyPassCount() const;

    // --- files -------------------------------------------------------------------------------------
    const std::filesystem::path& GetWorkingFolder() const { return m_workingFolder; }
    std::filesystem::path GetParametersPath() const { return m_workingFolder / kMainIni; }
    // "Main.ini" and every part file into the working folder; false (reported)
    // when one could not be written.
    bool WriteParameters();
    // The stack file; false (reported, 62928 for the file) when it could not be
    // written. The working folder is emptied in every case.
    bool SaveArchive(const std::filesystem::path& path);
    // See the top of this file; true when the stack now holds the file's.
    bool LoadArchive(const std::filesystem::path& path);
    // Every entry's solid, placed as the preview shows it, as one binary STL file.
    bool ExportStl(const std::filesystem::path& path) const;

    // --- settings ----------------------------------------------------------------------------------
    StackedCutSettings lathe;
    StackedCutSettings table;
    StackedMillingSettings milling;
    // The copy the milling computation works with; the safe distance there is the
    // safe radius.
    StackedMillingSettings workingMilling;
    int pathsValid = 0;
    int lateralAxis = 0;

private:
    CStackedPartEntry* Insert(int position);
    // Reads "Main.ini" of the working folder and the part files into this
    // (empty) stack; the reason when something is missing or damaged.
    std::optional<std::string> ReadParameters(const std::filesystem::path& archive);
    void EmptyWorkingFolder() const;

    std::vector<std::unique_ptr<CStackedPartEntry>> m_entries;
    int m_lastPartId = 0;
    std::filesystem::path m_workingFolder;
};
