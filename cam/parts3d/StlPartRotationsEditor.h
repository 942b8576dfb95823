#pragma once
// The rotations of an STL part chosen by hand: the model behind the two
// customisation dialogs of the part dialog. It cuts the solid into its own
// horizontal sections, keeps the current section and rotation, lists both,
// adds, changes and deletes rotations (each followed by a recomputation of
// the profiles, cut paths and cut regions), runs the optimisers, and draws
// the section view (one section with a line for every rotation) and the
// angle graph of twisted rotations. It works on the part's own list: the
// caller keeps a copy to put back when the user cancels.

#include "cam/parts3d/StlPartSections.h"

#include <optional>
#include <string>
#include <vector>

class CQVKCurves;
class CStlPart;

// What a double-click on the section view does. The plain dialog offers all
// four; the twisted one offers DeletePicked and Nothing.
enum class RotationPickAction { Add = 0, Change = 1, DeletePicked = 2, Nothing = 3 };

// Sections of the rotation choice cut by the editor.
inline constexpr int kStlRotationEditorSections = 21;
// The dialogs refuse OK below this many rotations.
inline constexpr int kStlMinCustomRotations = 3;

// Drawing colours and fills of the section view (the program's colour indexes).
inline constexpr int kStlRotationLineColour = 1;
inline constexpr int kStlRotationOutlineColour = 5;
inline constexpr int kStlSectionFill = 253;
inline constexpr int kStlSectionTransparency = 50;
inline constexpr int kStlOtherSectionsFill = 254;
inline constexpr int kStlOtherSectionsTransparency = 100;
inline constexpr int kStlCutRegionColour = 3;
inline constexpr int kStlCurrentRotationPenWidth = 3;
inline constexpr int kStlOutlinePenWidth = 2;
// The rotation lines run over this share of the part's preview radius.
inline constexpr double kStlRotationLineShare = 0.7;

struct StlSectionViewSwitches {
    bool allSections = false;
    bool cutSection = true;
};

class CStlRotationsEditor {
public:
    // twisted: the list is edited as twisted rotations (angles read at the
    // current section's height, main rotations marked " M").
    CStlRotationsEditor(CStlPart& part, bool twisted);

    // Normalises the list, marks it custom (and twisted or not), cuts the
    // sections and makes the middle one current. False when the solid gives
    // fewer than three sections.
    bool Start();

    CStlPart& Part() { return m_part; }
    bool IsTwisted() const { return m_twisted; }
    CSlicesStlArray& Sections() { return m_sections; }
    int RotationCount() const;

    // The current section and rotation: -1 for none; set clamps to the lists.
    int CurrentSection() const { return m_section; }
    void SetCurrentSection(int i);
    int CurrentRotation() const { return m_rotation; }
    void SetCurrentRotation(int i);

    // "#<i> - z: <height in the user's unit>", one per section.
    std::vector<std::string> SectionEntries() const;
    // "#<k> = <degrees>°" (twisted: the angle at the current section's height,
    // " M" after a main rotation; empty without a current section).
    std::vector<std::string> RotationEntries();
    // Angle of rotation k in degrees as the list shows it.
    double ShownAngleDegrees(int k);

    // Profiles, cut paths and the sections' cut regions of the current list;
    // false when the profiles could not be made (the rest is then left).
    bool Recompute();

    // A double-click in direction theta about the section view's centre (the
    // angle of the pick, not yet the rotation's). True when the list changed;
    // the current rotation then names the rotation added or the one before
    // the deleted one.
    bool Pick(RotationPickAction action, double theta);
    // Deletes the current rotation; the one before it becomes current.
    bool DeleteCurrent();
    void DeleteAll();
    // The current rotation replaced by one at the angle typed in degrees
    // (brought below a full turn); false without a current rotation.
    bool SetCurrentAngle(double degrees);
    // Chooses n rotations (only with a current section): on that section
    // alone when local, else on every section.
    bool Optimize(int n, bool geometric, bool local);
    // Twisted rotations from the part's main and rounding numbers, with the
    // current section as reference when asked.
    bool OptimizeTwisted(bool referenceOnCurrent);

    // OK: at least kStlMinCustomRotations rotations, then normalised.
    bool Accept();

    // The cut efficiency of the current section, and of all sections when
    // their cut regions add up to more than 1 (empty without a section).
    std::string EfficiencyText() const;

    // The section view: axes, sections, the current section with its cut
    // region, a line for every rotation and the outline the current one cuts.
    void BuildSectionView(CQVKCurves& out, const StlSectionViewSwitches& switches);
    // The twist graph of every rotation with its labelled axes.
    void BuildAngleGraph(CQVKCurves& out);

private:
    double SectionHeight() const;
    void AddRotationLines(CQVKCurves& out);

    CStlPart& m_part;
    bool m_twisted;
    CSlicesStlArray m_sections;
    int m_section = -1;
    int m_rotation = -1;
};
