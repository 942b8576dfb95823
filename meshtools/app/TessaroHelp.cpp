/*
 * Decides which help a dialog, page or sheet gets, and which language files go with the program's
 * language. A template id leads to a manual page through a fixed table. For context help,
 * ForDialog, ForPage and ForSheet first let Common settle the shared cases, then choose a popup
 * topic by their own rules. The caller gets back a request to act on, and PopupText supplies the
 * text of a topic. Both paths depend on the popup file: once it is found missing, context help
 * stays off for the life of the object.
 */
#include "meshtools/app/TessaroHelp.h"

#include "core/settings/ShellUtils.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

// Both ends belong to the range; an entry for a single template has them equal.
struct HelpPageRange {
    int first;
    int last;
    const char* page;
};

// By template id, ascending; page names keep the case the manual's files have.
constexpr HelpPageRange kHelpPages[] = {
    {161, 161, "::/AUG.80.019.htm"},   {172, 172, "::/aug.80.005.htm"},   {185, 185, "::/aug.80.006.htm"},
    {236, 236, "::/AUG.25.074.htm"},   {282, 282, "::/AUG.22.311.htm"},   {307, 307, "::/AUG.51.006.htm"},
    {311, 311, "::/AUG.19.075.htm"},   {312, 312, "::/AUG.51.007.htm"},   {314, 314, "::/ACR.PASTECLIPNAMED.htm"},
    {315, 315, "::/AUG.17.089.htm"},   {316, 316, "::/AUG.17.092.htm"},   {319, 319, "::/AUG.20.007.htm"},
    {320, 320, "::/AUG.18.180.htm"},   {321, 321, "::/AUG.52.005.htm"},   {326, 326, "::/AUG.17.067.htm"},
    {329, 329, "::/AUG.17.134.htm"},   {330, 330, "::/AUG.17.019.htm"},   {343, 348, "::/AUG.18.001.htm"},
    {349, 349, "::/AUG.51.005.htm"},   {354, 354, "::/AUG.17.207.htm"},   {357, 361, "::/AUG.17.207.htm"},
    {362, 362, "::/AUG.20.025.htm"},   {363, 363, "::/AUG.22.096.htm"},   {364, 364, "::/AUG.22.099.htm"},
    {369, 373, "::/AUG.22.019.htm"},   {374, 374, "::/AUG.20.115.htm"},   {428, 428, "::/AUG.20.116.htm"},
    {429, 429, "::/AUG.22.300.htm"},   {430, 430, "::/AUG.22.308.htm"},   {431, 431, "::/AUG.24.019.htm"},
    {433, 440, "::/AUG.24.019.htm"},   {453, 455, "::/AUG.24.165.htm"},   {456, 456, "::/AUG.22.062.htm"},
    {457, 457, "::/AUG.22.062.htm"},   {458, 458, "::/AUG.19a.014.htm"},  {459, 459, "::/AUG.19a.223.htm"},
    {460, 460, "::/AUG.19a.301.htm"},  {461, 463, "::/AUG.19a.236.htm"},  {464, 464, "::/AUG.28.010.htm"},
    {465, 465, "::/AUG.28.001.htm"},   {467, 467, "::/AUG.50.005.htm"},   {472, 472, "::/AUG.17.004.htm"},
    {488, 488, "::/AUG.17.004.htm"},   {475, 475, "::/AUG.17.053.htm"},   {477, 477, "::/AUG.25.067.htm"},
    {479, 483, "::/AUG.25.068.htm"},   {485, 485, "::/AUG.19a.300.htm"},  {487, 487, "::/AUG.50.004.htm"},
    {489, 493, "::/AUG.51.004.htm"},   {501, 501, "::/AUG.22.305.htm"},   {547, 547, "::/aug.80.001.htm"},
    {558, 558, "::/aug.80.008.htm"},   {559, 559, "::/aug.20.327.htm"},   {560, 560, "::/aug.80.018.htm"},
    {561, 561, "::/aug.20.326.htm"},   {562, 562, "::/aug.19.306.htm"},   {563, 563, "::/aug.19.307.htm"},
    {564, 564, "::/aug.19.308.htm"},   {565, 565, "::/aug.19.309.htm"},   {570, 570, "::/aug.80.003.htm"},
    {573, 573, "::/aug.80.004.1.htm"}, {574, 574, "::/aug.80.004.2.htm"}, {575, 575, "::/aug.80.004.3.htm"},
    {576, 576, "::/aug.80.004.4.htm"}, {578, 578, "::/aug.80.011.htm"},   {579, 579, "::/aug.80.010.htm"},
    {580, 580, "::/aug.80.012.htm"},   {581, 581, "::/aug.80.013.htm"},   {582, 582, "::/aug.80.014.htm"},
    {583, 583, "::/aug.80.009.htm"},   {584, 584, "::/aug.80.015.htm"},   {585, 585, "::/aug.80.016.htm"},
    {586, 586, "::/aug.80.017.htm"},
};

constexpr int kSheetApply = 12321;
constexpr int kSheetBack = 12323;
constexpr int kSheetFinish = 12325;

// For these buttons the control id alone is the topic, so they share one popup text across dialogs
// and sheets.
bool IsOwnTopicButton(int controlId)
{
    return controlId == 1 || controlId == 2 || controlId == 9;
}

}  // namespace

TessaroLanguageFiles TessaroFilesOfLanguage(int language)
{
    constexpr int kItalian = 0;
    constexpr int kEnglish = 1;
    constexpr int kLastDayFirst = 7;
    // Only Italian names a translation file. Language 1 puts the month first, 0 and 2 to 7 the day
    // first, and a number outside 0 to 7 leaves the date format empty.
    if (language == kItalian)
        return {"TessaroToolsITA.qm", "TessaroTools_help_ita", kDateFormatDayFirst};
    if (language == kEnglish)
        return {std::nullopt, "TessaroTools_help", kDateFormatMonthFirst};
    if (language > kEnglish && language <= kLastDayFirst)
        return {std::nullopt, "TessaroTools_help", kDateFormatDayFirst};
    return {std::nullopt, "TessaroTools_help", {}};
}

std::optional<std::string> TessaroHelpTopic(int templateId)
{
    // The scan takes the first range that holds the id, so overlapping ranges would hide the later
    // one. Template 345 falls in 343 to 348 and gets that page; 355 lies in no range and gets
    // none.
    const auto found = std::find_if(std::begin(kHelpPages), std::end(kHelpPages), [&](const HelpPageRange& range) {
        return templateId >= range.first && templateId <= range.last;
    });
    if (found == std::end(kHelpPages))
        return std::nullopt;
    return std::string(found->page);
}

CTessaroContextHelp::CTessaroContextHelp(std::filesystem::path popupFile) : m_file(std::move(popupFile)) {}

// While help is on, the file is looked for again at each call. The first miss sets m_off, and a
// file that turns up later is not noticed by this object.
bool CTessaroContextHelp::IsOn()
{
    if (m_off)
        return false;
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined counts as missing and does not
    // throw.
    if (!std::filesystem::is_regular_file(m_file, ec))
        m_off = true;
    return !m_off;
}

// Settles the cases that dialogs, pages and sheets share. An empty result means the case is still
// open and that controlId holds a real control, which is why the callers may then dereference it
// without a test.
std::optional<ContextHelpRequest> CTessaroContextHelp::Common(int helpId, std::optional<int> controlId)
{
    if (!IsOn())
        return ContextHelpRequest{ContextHelpAction::Framework, 0};
    // With no particular control to explain, the manual page of the whole window is asked for,
    // under the helpId the caller passed.
    if (!controlId || *controlId == kNoControlId || *controlId == kNoControlId16 || *controlId == kPageControlId)
        return ContextHelpRequest{ContextHelpAction::ManualPage, static_cast<uint32_t>(helpId)};
    return std::nullopt;
}

ContextHelpRequest CTessaroContextHelp::ForDialog(int templateId, std::optional<int> controlId)
{
    if (auto decided = Common(templateId, controlId))
        return *decided;
    if (IsOwnTopicButton(*controlId))
        return {ContextHelpAction::Popup, static_cast<uint32_t>(*controlId)};
    // Other controls get a topic made from template and control together, so the same control id
    // can have different texts in different dialogs.
    return {ContextHelpAction::Popup,
            ContextHelpTopic(static_cast<uint32_t>(templateId), static_cast<uint32_t>(*controlId))};
}

ContextHelpRequest CTessaroContextHelp::ForPage(int templateId, std::optional<int> controlId)
{
    // Unlike ForDialog, a page makes no exception for the buttons of IsOwnTopicButton: every
    // control that gets this far has a topic tied to its template.
    if (auto decided = Common(templateId, controlId))
        return *decided;
    return {ContextHelpAction::Popup,
            ContextHelpTopic(static_cast<uint32_t>(templateId), static_cast<uint32_t>(*controlId))};
}

ContextHelpRequest CTessaroContextHelp::ForSheet(int captionId, std::optional<int> controlId)
{
    if (auto decided = Common(captionId, controlId))
        return *decided;
    const int id = *controlId;
    // The last test is a range, so 12324 counts as well as 12323 and 12325. All these buttons use
    // their own id as topic.
    if (IsOwnTopicButton(id) || id == kSheetApply || (id >= kSheetBack && id <= kSheetFinish))
        return {ContextHelpAction::Popup, static_cast<uint32_t>(id)};
    // A sheet gives no popup for its remaining controls.
    return {ContextHelpAction::Nothing, 0};
}

std::optional<std::string> CTessaroContextHelp::PopupText(uint32_t topic)
{
    // Tested even when the topics are already loaded, so a popup file that has since disappeared
    // turns the texts off too.
    if (!IsOn())
        return std::nullopt;
    // The topics are read at the first request and kept for later ones. A failed load leaves
    // m_topics empty and m_off unchanged, so the next request tries again.
    if (!m_topics) {
        m_topics = CContextHelpTopics::Load(m_file);
        if (!m_topics)
            return std::nullopt;
    }
    return m_topics->Find(topic);
}
