/*
 * Maps dialog ids to topics of the manual and turns a topic into the place where its page is
 * shown. ShowHelpTopic looks the id up in a sorted table, OpenHelpPage adds the current help
 * language and folder, and HelpPageAddress builds either a file path or an online address, which
 * goes to CContextDialog for display. An empty topic is a valid value all along this path and
 * leads to the start of the manual. The language is the one piece of changeable state, shared by
 * the whole process and read each time a page is opened.
 */
#include "app/HelpTopics.h"

#include "app/UiLanguage.h"
#include "ui/framework/CContextDialog.h"

#include <algorithm>
#include <iterator>

namespace {

int g_helpLanguage = kLanguageEnglish;

// Dialog ids (a single id or a range) and their topics; the dialogs without an
// entry open the manual at its start.
struct TopicRange {
    // Both ends belong to the range; a single id has first equal to last.
    int first;
    int last;
    const char* topic;
};

// New entries must go in by id, because the lookup is a binary search. Neighbours with the same
// topic stay apart when ids between them have none: 354 and 357 to 361 share a page, while 355 and
// 356 get the empty topic. The letter case of the page names is passed on unchanged, which matters
// on file systems that tell cases apart.
constexpr TopicRange kTopics[] = {
    {100, 100, "::/AUG.80.054.htm"},      {102, 102, "::/aug.80.004.htm"},         {154, 154, "::/aug.80.027.htm"},
    {168, 168, "::/aug.80.026.htm"},      {215, 215, "::/AUG.80.059.htm"},         {218, 218, "::/AUG.80.046.htm"},
    {221, 221, "::/AUG.80.047.htm"},      {236, 236, "::/AUG.25.074.htm"},         {282, 282, "::/AUG.22.311.htm"},
    {286, 286, "::/aug.80.024.htm"},      {307, 307, "::/AUG.51.006.htm"},         {311, 311, "::/AUG.19.075.htm"},
    {312, 312, "::/AUG.51.007.htm"},      {314, 314, "::/ACR.PASTECLIPNAMED.htm"}, {315, 315, "::/AUG.17.089.htm"},
    {316, 316, "::/AUG.17.092.htm"},      {319, 319, "::/AUG.20.007.htm"},         {320, 320, "::/AUG.18.180.htm"},
    {321, 321, "::/AUG.52.005.htm"},      {326, 326, "::/AUG.17.067.htm"},         {329, 329, "::/AUG.17.134.htm"},
    {330, 330, "::/AUG.17.019.htm"},      {343, 348, "::/AUG.18.001.htm"},         {349, 349, "::/AUG.51.005.htm"},
    {354, 354, "::/AUG.17.207.htm"},      {357, 361, "::/AUG.17.207.htm"},         {362, 362, "::/AUG.20.025.htm"},
    {363, 363, "::/AUG.22.096.htm"},      {364, 364, "::/AUG.22.099.htm"},         {369, 373, "::/AUG.22.019.htm"},
    {374, 374, "::/AUG.20.115.htm"},      {428, 428, "::/AUG.20.116.htm"},         {429, 429, "::/AUG.22.300.htm"},
    {430, 430, "::/AUG.22.308.htm"},      {431, 431, "::/AUG.24.019.htm"},         {433, 440, "::/AUG.24.019.htm"},
    {453, 455, "::/AUG.24.165.htm"},      {456, 457, "::/AUG.22.062.htm"},         {458, 458, "::/AUG.19a.014.htm"},
    {459, 459, "::/AUG.19a.223.htm"},     {460, 460, "::/AUG.19a.301.htm"},        {461, 463, "::/AUG.19a.236.htm"},
    {464, 464, "::/AUG.28.010.htm"},      {465, 465, "::/AUG.28.001.htm"},         {467, 467, "::/AUG.50.005.htm"},
    {472, 472, "::/AUG.17.004.htm"},      {475, 475, "::/AUG.17.053.htm"},         {477, 477, "::/AUG.25.067.htm"},
    {479, 483, "::/AUG.25.068.htm"},      {484, 484, "::/aug.80.040.htm"},         {485, 485, "::/AUG.19a.300.htm"},
    {487, 487, "::/AUG.50.004.htm"},      {488, 488, "::/AUG.17.004.htm"},         {489, 493, "::/AUG.51.004.htm"},
    {501, 501, "::/AUG.22.305.htm"},      {542, 542, "::/aug.80.014.htm"},         {543, 543, "::/aug.80.022.htm"},
    {544, 544, "::/aug.80.025.htm"},      {547, 547, "::/aug.80.001.htm"},         {548, 548, "::/aug.80.021.1.htm"},
    {549, 549, "::/aug.80.021.2.htm"},    {551, 551, "::/aug.80.021.3.htm"},       {552, 552, "::/AUG.80.034.htm"},
    {553, 554, "::/aug.80.031.htm"},      {555, 555, "::/AUG.80.032.htm"},         {557, 557, "::/AUG.80.035.01.htm"},
    {558, 558, "::/AUG.80.035.02.htm"},   {559, 559, "::/aug.20.327.htm"},         {560, 560, "::/AUG.80.035.03.htm"},
    {561, 561, "::/aug.20.326.htm"},      {562, 562, "::/aug.19.306.htm"},         {563, 563, "::/aug.19.307.htm"},
    {564, 564, "::/aug.19.308.htm"},      {565, 565, "::/aug.19.309.htm"},         {566, 566, "::/aug.80.020.htm"},
    {567, 567, "::/aug.80.023.htm"},      {568, 568, "::/aug.80.030.htm"},         {570, 570, "::/aug.80.001.htm"},
    {571, 571, "::/AUG.80.038.htm"},      {572, 572, "::/AUG.80.041.htm"},         {573, 573, "::/AUG.80.055.htm"},
    {574, 574, "::/AUG.80.050.htm"},      {575, 575, "::/AUG.80.049.htm"},         {576, 576, "::/AUG.80.048.htm"},
    {577, 577, "::/AUG.80.051.htm"},      {578, 578, "::/AUG.80.042.htm"},         {579, 579, "::/AUG.80.043.htm"},
    {580, 580, "::/AUG.80.045.htm"},      {586, 586, "::/AUG.80.063.htm"},         {593, 593, "::/AUG.80.052.htm"},
    {594, 595, "::/aug.80.001.htm"},      {596, 596, "::/AUG.80.060.htm"},         {597, 597, "::/AUG.80.061.htm"},
    {598, 598, "::/AUG.80.062.htm"},      {599, 599, "::/AUG.80.064.htm"},         {601, 601, "::/AUG.80.066.htm"},
    {602, 602, "::/AUG.80.065.htm"},      {604, 604, "::/AUG.80.071.htm"},         {605, 605, "::/AUG.80.069.htm"},
    {606, 606, "::/aug.80.001.htm"},      {607, 608, "::/AUG.80.061.htm"},         {609, 609, "::/AUG.80.070.htm"},
    {610, 610, "::/AUG.80.068.htm"},      {611, 611, "::/AUG.80.067.htm"},         {615, 615, "::/AUG.80.074.htm"},
    {616, 616, "::/AUG.80.078.htm"},      {681, 681, "::/AUG.80.072.htm"},         {682, 682, "::/AUG.80.073.htm"},
    {683, 683, "::/AUG.80.035.02.5.htm"}, {684, 684, "::/AUG.80.075.htm"},         {685, 685, "::/AUG.80.076.htm"},
    {686, 686, "::/AUG.80.077.htm"},      {687, 687, "::/AUG.80.079.htm"},
};

// The ranges are in order and do not overlap, so the first range that does not end
// before the id is the only one that can hold it.
constexpr bool RangesInOrder()
{
    for (std::size_t i = 0; i < std::size(kTopics); ++i) {
        if (kTopics[i].first > kTopics[i].last)
            return false;
        // Equal ends count as an overlap: 343 to 348 followed by 349 passes, but a next range
        // starting at 348 would fail.
        if (i > 0 && kTopics[i - 1].last >= kTopics[i].first)
            return false;
    }
    return true;
}
// Checked while compiling, so a misplaced entry stops the build instead of making some dialogs
// lose their topic at run time.
static_assert(RangesInOrder());

}  // namespace

std::string HelpTopicOfDialog(int dialogId)
{
    // Finds the first range whose last id is not below dialogId. For 345 that is 343 to 348, which
    // holds it. For 350 it is the entry 354, and the check below rejects it because 350 lies
    // before its start.
    const auto* found = std::lower_bound(std::begin(kTopics), std::end(kTopics), dialogId,
                                         [](const TopicRange& range, int id) { return range.last < id; });
    // The end test has to come first: an id above the last range, such as 1000, leaves no entry to
    // read first from.
    if (found == std::end(kTopics) || dialogId < found->first)
        return {};
    return found->topic;
}

QString HelpPageAddress(const std::string& topic, int language, const std::filesystem::path& helpFolder)
{
    const UiLanguage* chosen = FindUiLanguage(language);
    // A language code that is not found is treated as English, so chosen is known to be set in the
    // online part below.
    if (!chosen || chosen->code == kLanguageEnglish) {
        std::string page = topic;
        // The prefix is cut only at the very start: "::/aug.80.020.htm" becomes "aug.80.020.htm",
        // and a topic without the prefix is taken as a page name as it stands.
        if (page.rfind(kHelpTopicPrefix, 0) == 0)
            page.erase(0, std::char_traits<char>::length(kHelpTopicPrefix));
        // Covers both an empty topic and one that consists of the prefix alone.
        if (page.empty())
            page = kHelpContentsPage;
        return QString::fromStdString((helpFolder / page).string());
    }
    // Online: the topic without its "::" as a path, then the translation from English.
    QString path = QString::fromStdString(topic).remove("::");
    // An empty path stays empty, so the address then names the manual's root; any other gets the
    // slash that separates it from the base address.
    if (!path.isEmpty() && !path.startsWith('/'))
        path.prepend('/');
    QString address = QString(kOnlineHelpAddress) + path;
    // A topic that brings its own query already has a '?', so the translation parameters must then
    // be joined to it with '&'.
    address += path.contains('?') ? '&' : '?';
    // The target language is the suffix without its underscores; a suffix "_de" would give "de".
    address += "_x_tr_sl=en&_x_tr_tl=" + QString(chosen->suffix).remove('_') + "&_x_tr_hl=en&_x_tr_pto=wapp";
    return address;
}

void SetHelpLanguage(int language)
{
    // Takes effect with the next page opened; a page already on show is not reloaded. The code is
    // not checked here, as HelpPageAddress falls back to English for an unknown one.
    g_helpLanguage = language;
}

void OpenHelpPage(const std::string& topic)
{
    CContextDialog::ShowHelpPage(HelpPageAddress(topic, g_helpLanguage, CContextDialog::HelpFolder().toStdString()));
}

void ShowHelpTopic(int dialogId)
{
    OpenHelpPage(HelpTopicOfDialog(dialogId));
}
