/*
 * Supplies the texts of the TwistRot messages and shows them through the reporter. TwistRotText
 * looks an id up in a fixed table and falls back on the general string table; ReportTwistRot fills
 * the conversions of that text and passes it on under the same id.
 */
#include "cam/parts3d/TwistRotMessages.h"

#include "platform/base/StringTable.h"

#include <vector>

namespace {

struct Text {
    int id;
    const char* text;
};

// Searched by id, so the order of rows is free, but of two rows with one id only the first is
// found. Conversions must agree with the arguments callers pass: kPartFileFilter takes the
// extension twice. The shape names occupy five consecutive ids from kShapeSinusoidal.
const Text kTexts[] = {
    {twistrot_msg::kPolygonLowerEdge, "Will you have the lower edge horizontal?"},
    {twistrot_msg::kBadConcavities, "I found %i bad concavity point(s) on Rev. curve, see the Help file"},
    {twistrot_msg::kIslandsDropped, "I cannot apply Islands/Holes here, I delete them"},
    {twistrot_msg::kMultiquadrantFixes, ", but the MultiQuadrant automatically fixes them"},
    {twistrot_msg::kApplyMainToQuadrants, "Will you apply the Main Revolution curve to other Quadrants?"},
    {twistrot_msg::kStlFileFilter, "STL file (*.stl)|*.stl||"},
    {twistrot_msg::kSectionConcavities, "I found concavities on XY planes, see the Help file"},
    {twistrot_msg::kConcavitiesFixed, "I brutally fixed concavities, consider to redraw the Revolution curve"},
    {twistrot_msg::kNoValidElement, "No valid element drawn"},
    {twistrot_msg::kNotValidForCurve, "Operation not valid for this curve, aborted"},
    {twistrot_msg::kQuarterNotUsable, "The specified curve cannot be used to generate the full Rotation curve."},
    {twistrot_msg::kRangeTooSmall, "The selected Range is too small, operation aborted."},
    {twistrot_msg::kCancelSure, "Are you sure you want to cancel this operation?"},
    {twistrot_msg::kPartFileFilter, "TwistRot part file (*%s)|*%s|All files (*.*)|*.*||"},
    {twistrot_msg::kExitUnsaved, "You haven't saved the last settings/changes, do you really want to exit?"},
    {twistrot_msg::kNewPartName, "New RotoTwist Part"},
    {twistrot_msg::kCancel, "Cancel"},
    {twistrot_msg::kOk, "OK"},
    {twistrot_msg::kShapeSinusoidal, "Sinusoidal"},
    {twistrot_msg::kShapeSinusoidal + 1, "Rounded"},
    {twistrot_msg::kShapeSinusoidal + 2, "Triangular"},
    {twistrot_msg::kShapeSinusoidal + 3, "Squared"},
    {twistrot_msg::kShapeSinusoidal + 4, "Multi-Faceted"},
};

}  // namespace

std::string TwistRotText(int id)
{
    for (const Text& t : kTexts)
        if (t.id == id)
            return t.text;
    // Ids without a row here are still answered, from the application's string table.
    return GetStringText(id);
}

void ReportTwistRot(int id, MessageType type, std::initializer_list<MessageArg> args)
{
    // The text is formatted before it reaches the reporter, which gets it complete, with the id
    // beside it.
    GetReporter().ShowMessage(id, FormatText(TwistRotText(id), std::vector<MessageArg>(args)), type);
}
