#pragma once
// Messages of the TwistRot part dialogs and of the sum of polylines: their
// ids and texts.

#include "platform/base/Reporter.h"

#include <initializer_list>
#include <string>

// Messages of the TwistRot dialogs.
namespace twistrot_msg {
constexpr int kPolygonLowerEdge = 64735;
constexpr int kBadConcavities = 64745;
constexpr int kIslandsDropped = 64749;
constexpr int kApplyMainToQuadrants = 64755;
constexpr int kStlFileFilter = 64758;
constexpr int kSectionConcavities = 64759;
constexpr int kConcavitiesFixed = 64762;
constexpr int kMultiquadrantFixes = 64756;
constexpr int kNoValidElement = 64765;
constexpr int kNotValidForCurve = 64766;
constexpr int kQuarterNotUsable = 64768;
constexpr int kRangeTooSmall = 64769;
constexpr int kCancelSure = 64770;
constexpr int kPartFileFilter = 64772;
constexpr int kExitUnsaved = 64773;
constexpr int kNewPartName = 64782;
constexpr int kCancel = 64784;
constexpr int kOk = 64789;
constexpr int kShapeSinusoidal = 64865;  // to 64869 "Multi-Faceted"
}  // namespace twistrot_msg

// Shown without an id: the settings do not make a part (the 2D preview's
// warning), and the export refused for it.
inline constexpr const char* kTwistRotNotGeneratedText =
    "The part could not be generated with these settings: the previews show what was built.";
inline constexpr const char* kTwistRotExportRefusedText =
    "The part could not be generated with these settings: there is nothing to export.";

// The text of one of the ids above; "%s" and "%i" are left for the caller.
std::string TwistRotText(int id);
// Shows the message of id with its conversions filled from args.
void ReportTwistRot(int id, MessageType type, std::initializer_list<MessageArg> args = {});
