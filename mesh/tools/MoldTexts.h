/*
 * Holds the wizard's texts as constants, most of them paired with a numeric id that is handed to
 * the reporter together with the text. The marks %c, %i and %s are filled by text replacement in
 * the wizard flow, not by printf, so a changed text must keep its mark exactly as written. Being
 * inline constexpr, the constants can be included from several sources without duplicate
 * definitions.
 */
#pragma once
// The messages and names of the mold wizard.

namespace mold_texts {

inline constexpr int IDS_MOLD_WIZARD_CAPTION = 572;
inline constexpr const char* kWizardCaption = "Creating Molds Wizard";
inline constexpr int IDS_MOLD_PART_GROUP = 64681;
inline constexpr const char* kPartGroup = "Stl Solid and Cutting plan";
inline constexpr int IDS_MOLD_PLATE = 64683;
inline constexpr const char* kPlateName = "Cutting plan";
inline constexpr int IDS_MOLD_GOOD_DISTANCE_FAILED = 64682;
inline constexpr const char* kGoodDistanceFailed =
    "I cannot find a good cutting plan distance crossing all the Max dimensions of the Solid.";
inline constexpr int IDS_MOLD_A_LOWER = 64684;
inline constexpr const char* kMoldALower = "The Mold 'A' is the one with lower %c coordinates";
inline constexpr int IDS_MOLD_A_UPPER = 64692;
inline constexpr const char* kMoldAUpper = "The Mold 'A' is the one with upper %c coordinates";
inline constexpr int IDS_MOLD_NO_SECTION = 64685;
// Shown whenever ComputeSections fails, which includes a part that does not hold exactly one
// solid.
inline constexpr const char* kNoSection = "The cutting plan doesn't create a valid intersection with the original sold";
inline constexpr int IDS_MOLD_SEVERAL_SECTIONS = 64686;
// Asked as a yes/no question with %i replaced by the number of outlines; No keeps the user on the
// plane page.
inline constexpr const char* kSeveralSections =
    "The cutting plan creates %i sections with the original solid.\nThis is probably a bad setting and you cannot "
    "use shaped molds in next wizard page.\nWill you go on with these settings?";
inline constexpr int IDS_MOLD_MIN_HEIGHT_LABEL = 64687;
// Has two %s marks, and a replacement that fills only the first one found has to run twice, label
// first and height second.
inline constexpr const char* kMinHeightLabel = "%s (Min. height = %s)";
inline constexpr int IDS_MOLD_HEIGHT_CORRECTED = 64688;
// %c takes the letter A or B as a text, once for each height that is raised.
inline constexpr const char* kHeightCorrected = "The Height of Mold %c has been corrected to the min. value";
inline constexpr int IDS_MOLD_NAME = 64689;
inline constexpr const char* kMoldName = "Mold %c";
inline constexpr int IDS_MOLD_CREATING = 64690;
// Given to BeginProgress as text alone, without its id; the same goes for kApplyingHoles.
inline constexpr const char* kCreating = "Creating geometries...";
inline constexpr int IDS_MOLD_EXIT_QUESTION = 64691;
inline constexpr const char* kExitQuestion = "Are you sure you want to exit this Wizard?";
inline constexpr int IDS_MOLD_HOLES_OUTSIDE = 64697;
// The three texts about holes carry one count each and are shown only when that count is above
// zero.
inline constexpr const char* kHolesOutside = "%i Hole(s) deleted, cause placement outside the Mold";
inline constexpr int IDS_MOLD_HOLES_OVERLAPPING = 64698;
inline constexpr const char* kHolesOverlapping = "%i Hole(s) deleted, cause bad overimposing Holes";
inline constexpr int IDS_MOLD_HOLES_CORRECTED = 64699;
inline constexpr const char* kHolesCorrected = "%i Hole(s) corrected, cause bad settings";
inline constexpr int IDS_MOLD_HOLES_ALL_OK = 64700;
// Shown only when the caller of CheckHoles asks for it and no hole was deleted or corrected.
inline constexpr const char* kHolesAllOk = "All OK!";
inline constexpr int IDS_MOLD_APPLYING_HOLES = 64701;
inline constexpr const char* kApplyingHoles = "Applying Reference Holes...";
inline constexpr int IDS_MOLD_EMPTY = 64702;
inline constexpr const char* kEmptyMold = "No solids are included in this Mold";
inline constexpr int IDS_MOLD_PREVIEW_GROUP = 64703;
inline constexpr const char* kPreviewGroup = "Molds preview";
inline constexpr int IDS_MOLD_CANNOT_APPLY = 63055;
inline constexpr const char* kCannotApply = "Impossible to apply the command";
inline constexpr int IDS_MOLD_ARE_YOU_SURE = 61449;
inline constexpr const char* kAreYouSure = "Are you sure ?";
// Our own: a build that failed, and the holes that could not be drilled.
inline constexpr const char* kBuildFailed =
    "The molds could not be built with these settings: please change the shape, the sizes or the cutting plane.";
// Has no id of its own and is reported with 0, like kBuildFailed. %s takes the hole numbers
// counted from 1, such as "1, 3".
inline constexpr const char* kHolesNotDrilled = "These reference holes could not be drilled: %s";

}  // namespace mold_texts
