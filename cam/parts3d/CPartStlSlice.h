#pragma once
// A sliced STL part: one solid cut by horizontal planes into a stack of
// slices, each later cut from a foam sheet of its own thickness, with walls
// either vertical (untapered) or following the solid (tapered).
//
// The solid is kept centred on the Z axis with its bottom on z = 0 after
// every placement; the slices are listed top slice first, so slice i + 1
// lies directly below slice i. A plane index i (as the dialog lists them)
// names the bottom plane of slice i, the top plane of slice i + 1: there is
// one plane fewer than slices.
//
// Loading changes nothing until everything has been read: an STL file goes
// into a solid of its own, a part file into a part of its own, and each is
// swapped in only on success, so a refused file leaves the part as it was.

#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/StlPartSections.h"
#include "core/geometry/CPoint2D.h"
#include "core/model/collection/CQVKCurves.h"
#include "mesh/CStlSolid.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

class CTransform3D;
class IniBatch;

class CPartStlSlice {
public:
    static constexpr const char* kFileExtension = ".pstls";
    static constexpr const char* kSettingsSection = "CPartStlSlice";
    static constexpr const char* kVersion = "v1.00";
    static constexpr const char* kIniName = "Main.ini";
    static constexpr const char* kSolidName = "Solid.sstl";
    static constexpr int kReferenceHoles = 4;
    static constexpr int32_t kDefaultRgb = 16711680;
    // Slicing with a thinner step does nothing.
    static constexpr double kMinSliceThickness = 0.1;
    // Slicing stops once the next plane would lie this close to the bottom.
    static constexpr double kBottomGap = 0.1;
    // The top reference slice lies this far below the top of the solid.
    static constexpr double kTopReferenceDepth = 1.0;
    // Limits of a part file, far beyond any real part: a file past them is
    // damaged or no part file, and is refused before anything is read.
    static constexpr uint64_t kMaxArchiveBytes = 1ull << 30;
    static constexpr uint64_t kMaxIniBytes = 16ull << 20;
    static constexpr uint64_t kMaxSolidBytes = 1ull << 30;

    // Reads the cutting settings of the settings file and makes the work folder.
    CPartStlSlice();
    virtual ~CPartStlSlice();
    CPartStlSlice(const CPartStlSlice&) = delete;
    CPartStlSlice& operator=(const CPartStlSlice&) = delete;

    // --- placement and orientation of the solid ------------------------------------------------
    // Centres the solid's box on the Z axis with its bottom on z = 0.
    void PlaceSolid();
    // The solid's X axis becomes the slicing axis (-90 degrees about Y), then PlaceSolid.
    void SetActualXAxis();
    // The solid's Y axis becomes the slicing axis (+90 degrees about X), then PlaceSolid.
    void SetActualYAxis();
    // Upside down (180 degrees about X), then PlaceSolid.
    void InvertZAxis();
    void SetToVolumeCenter() { PlaceSolid(); }
    // Applies the transform; does not place.
    void TransformSolid(const CTransform3D& transform);

    // Reads an STL file of exactly one solid into a solid of its own; failures
    // are reported (64774, 64775), and with verify a defective mesh asks 64776
    // where any answer but Yes refuses it. The part changes only on success,
    // which then places the solid.
    bool ImportStl(const std::filesystem::path& path, bool verify);

    // --- slice list ----------------------------------------------------------------------------
    // Slices the whole solid at SlicesThicknessMM from the top down (remembered
    // in the settings file); nothing below kMinSliceThickness. The last slice
    // may reach below 0 until UpdateSliceLevels.
    void CreateSlices();
    // Levels from the thicknesses, top down; slices wholly below 0 are
    // dropped and the last one is stretched down to 0.
    void UpdateSliceLevels();
    // The plane operations; a plane index outside 0 .. count - 2 does nothing.
    // Removes plane i: slice i joins slice i + 1.
    void DeleteSlice(int i);
    // Adds a plane in the middle of slice i (above plane i) / slice i + 1 (below it).
    void AddSliceBefore(int i);
    void AddSliceAfter(int i);
    // The thickness of slice i / slice i + 1 becomes dz (not below 0), then
    // levels and sections are computed again.
    void SetDzBefore(int i, double dz);
    void SetDzAfter(int i, double dz);
    // Whether i names a plane of the list.
    bool IsPlaneIndex(int i) const { return i >= 0 && i <= slices.GetSize() - 2; }
    // Sections of every slice at its level (the solid's height index is kept
    // while the solid stays the same).
    void ComputeAllSections();
    double GetHeight();

    // --- part file -----------------------------------------------------------------------------
    // Writes the archive of "Main.ini" and "Solid.sstl"; failures are reported.
    bool Save(const std::filesystem::path& path);
    // Reads an archive into a part of its own and takes it over on success;
    // otherwise (reported) nothing changes. Levels and sections are the
    // caller's to compute (UpdateSliceLevels, ComputeAllSections).
    bool Open(const std::filesystem::path& path);
    // "Main.ini" and "Solid.sstl" of the work folder.
    bool WriteParameters();
    bool ReadParameters();
    std::filesystem::path GetMainIniPath() const { return m_workFolder / kIniName; }
    std::filesystem::path GetSolidPath() const { return m_workFolder / kSolidName; }
    const std::filesystem::path& GetWorkFolder() const { return m_workFolder; }

    // --- data ----------------------------------------------------------------------------------
    double SlicesThicknessMM = 10.0;
    CSlicesStlArray slices;
    int32_t Rgb = kDefaultRgb;
    int TipoInterpUntapered = 2;
    int ApplyMarkersUntapered = 0;
    double MarkersUntaperedMM = 3.0;
    std::array<int, kReferenceHoles> ApplyRefHoleUntapered{};
    std::array<CPoint2D, kReferenceHoles> PosRefHoleUntaperedMM{};
    std::array<double, kReferenceHoles> WidthRefHoleUntaperedMM{10.0, 10.0, 10.0, 10.0};
    std::array<double, kReferenceHoles> HeightRefHoleUntaperedMM{10.0, 10.0, 10.0, 10.0};
    double OffsetMoreUntaperedMM = 1.0;
    double OffsetMoreTaperedMM = 1.0;
    int TipoSychropoints = 1;
    int LimitMaxTaperingAngle = 0;
    double MaxTaperingAngle = std::numbers::pi / 4.0;
    CStlSolid solid;
    // One rectangle region per used reference hole, rebuilt before every untapered build.
    CQVKCurves referenceHoles;
    // A slice 1 mm below the top of the solid: its section is the top face of
    // the first slice in tapered builds.
    CSliceStl topReferenceSlice;

private:
    void ReadSettings(const IniBatch& settings);
    void WriteMainIni(IniBatch& ini) const;
    void ReadMainIni(const IniBatch& ini);
    // Everything but the work folder changes places with other's.
    void SwapContents(CPartStlSlice& other);
    void SplitSlice(int s);
    void ClearWorkFolder() const;
    void SolidChanged();
    // The solid's triangles by height, built again when the triangles were replaced.
    const CMeshHeightIndex* HeightIndex();

    std::filesystem::path m_workFolder;
    std::unique_ptr<CMeshHeightIndex> m_heightIndex;
    const void* m_indexedTriangles = nullptr;
    std::size_t m_indexedCount = 0;
};
