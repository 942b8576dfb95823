/*
 * Edits the leader settings held in m_record.settings through two tabs of widgets. The Load
 * methods copy settings to widgets and the Store methods copy them back, on every tab change and
 * when the sheet is accepted. UpdateForType runs after a click on an annotation type and when the
 * sheet opens, and takes the text tab in or out. Because the settings change while the sheet is
 * still open, exec first copies them to opening and copies them back unless the sheet ends
 * accepted.
 */
#include "ui/styles/CLeaderSetting.h"

#include "ui/framework/CContextDialog.h"
#include "ui/framework/EditControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// With any reuse value but 1 this does nothing, so whatever was kept earlier stays. keptFrame is
// not cleared here; keptKind is what tells a reader which of the two kept values counts.
void CLeaderSettingRecord::KeepTextForReuse()
{
    if (settings.annotationReuse != 1)
        return;
    keptKind = kKeptText;
    keptText = lastText;
}

// Counterpart of KeepTextForReuse for a tolerance frame. The last call made while reuse is 1
// decides keptKind, and an older keptText stays behind it unread.
void CLeaderSettingRecord::KeepFrameForReuse(const CToleranceFrameData& frame)
{
    if (settings.annotationReuse != 1)
        return;
    keptKind = kKeptFrame;
    keptFrame = frame;
}

namespace {

// Hands back the pointer it was given, with its own type, so a control can be created, numbered
// and assigned in one expression.
template <class W>
W* Numbered(W* w, int id)
{
    CContextDialog::SetControlId(w, id);
    return w;
}

// The place of a text in the list is the value kept in the settings, so reordering the texts
// changes what stored settings mean. Control ids run on from firstId: with 2016, index 3 ("Insert
// Block") gets 2019. The callers spell out N because it cannot be deduced from a braced list.
template <std::size_t N>
void AddGroup(QWidget* page, QVBoxLayout* layout, const QString& title, std::array<QRadioButton*, N>& buttons,
              const std::array<const char*, N>& texts, int firstId)
{
    auto* box = new QGroupBox(title, page);
    auto* inner = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = Numbered(new QRadioButton(QString::fromUtf8(texts[i]), box), firstId + static_cast<int>(i));
        group->addButton(buttons[i], static_cast<int>(i));
        inner->addWidget(buttons[i]);
    }
    layout->addWidget(box);
}

// Returns the index of the checked button. With none checked the fallback comes back; the Store
// methods pass the present setting, so it then stays as it was.
template <std::size_t N>
int16_t Checked(const std::array<QRadioButton*, N>& buttons, int16_t fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return static_cast<int16_t>(i);
    return fallback;
}

// A value outside 0 to N-1 checks nothing and leaves the buttons as they stand. For five buttons,
// both -1 and 5 are ignored.
template <std::size_t N>
void Check(const std::array<QRadioButton*, N>& buttons, int value)
{
    if (value >= 0 && value < static_cast<int>(N))
        buttons[static_cast<std::size_t>(value)]->setChecked(true);
}

}  // namespace

CLeaderSetting::CLeaderSetting(QWidget* parent)
    : CContextPropertySheet(kCaptionId, QStringLiteral("Leader Settings"), parent)
{
    setObjectName(QStringLiteral("CLeaderSetting"));
    m_generalPage = new CContextPropertyPage(456, QStringLiteral("General"), this);
    m_textPage = new CContextPropertyPage(457, QStringLiteral("Text setting"), this);
    AddPage(m_generalPage);
    AddPage(m_textPage);

    auto* general = new QVBoxLayout(m_generalPage);
    AddGroup<5>(m_generalPage, general, QStringLiteral("Annotation type"), m_type,
                {"Text", "Copy an Object", "Geometric Tolerance", "Insert Block", "None"}, 2016);
    AddGroup<3>(m_generalPage, general, QStringLiteral("Annotation reuse"), m_reuse,
                {"None", "Reuse Next time", "Reuse Current"}, 2021);
    AddGroup<2>(m_generalPage, general, QStringLiteral("Leader line"), m_line, {"Polyline", "Spline"}, 1300);
    m_noLimit = Numbered(new QCheckBox(QStringLiteral("No Limit"), m_generalPage), 1141);
    m_maxPoints = Numbered(new CEditInt(m_generalPage), 2024);
    auto* points = new QFormLayout;
    points->addRow(m_noLimit);
    points->addRow(QStringLiteral("Maximum number of points :"), m_maxPoints);
    general->addLayout(points);
    // clicked comes only from the user, not from setChecked, so LoadGeneral does not set off
    // UpdateForType. That is why exec calls it itself.
    for (QRadioButton* b : m_type)
        connect(b, &QRadioButton::clicked, this, [this] { UpdateForType(); });

    auto* text = new QVBoxLayout(m_textPage);
    auto* grid = new QGridLayout;
    const std::array<const char*, 5> places = {"Top of top line", "Middle of top line", "Middle of text",
                                               "Middle of bottom line", "Bottom of bottom line"};
    // All ten radio buttons share one parent and would exclude each other. One group per side lets
    // left and right each keep a choice of their own.
    auto* leftGroup = new QButtonGroup(m_textPage);
    auto* rightGroup = new QButtonGroup(m_textPage);
    grid->addWidget(new QLabel(QStringLiteral("Left"), m_textPage), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Right"), m_textPage), 0, 2);
    for (std::size_t i = 0; i < places.size(); ++i) {
        m_left[i] = Numbered(new QRadioButton(m_textPage), 2025 + static_cast<int>(i));
        m_right[i] = Numbered(new QRadioButton(m_textPage), 2030 + static_cast<int>(i));
        leftGroup->addButton(m_left[i]);
        rightGroup->addButton(m_right[i]);
        // Row 0 holds the "Left" and "Right" headings, so place i goes to row i + 1.
        const int row = static_cast<int>(i) + 1;
        grid->addWidget(m_left[i], row, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(places[i]), m_textPage), row, 1);
        grid->addWidget(m_right[i], row, 2);
    }
    text->addLayout(grid);
    m_leftJustify = Numbered(new QCheckBox(QStringLiteral("Always left justify"), m_textPage), 1142);
    m_frameText = Numbered(new QCheckBox(QStringLiteral("Draw frame text"), m_textPage), 1143);
    m_underline = Numbered(new QCheckBox(QStringLiteral("Underline bottom line"), m_textPage), 1144);
    for (QCheckBox* b : {m_leftJustify, m_frameText, m_underline})
        text->addWidget(b);

    if (QPushButton* apply = Button(kApplyId))
        apply->hide();
    // Connected last, when every control that the handler reads exists. It stores both pages,
    // whichever one is being left.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int) {
        StoreGeneral();
        StoreText();
        LoadText();
    });
}

void CLeaderSetting::LoadGeneral()
{
    const CLeaderSettings& s = m_record.settings;
    Check(m_type, s.annotationType);
    Check(m_reuse, s.annotationReuse);
    Check(m_line, s.leaderLine);
    m_noLimit->setChecked(s.noPointLimit != 0);
    m_maxPoints->SetValue(s.maximumPoints);
}

// Each radio group passes its present setting as the fallback, so a group with no button checked
// changes nothing. A maximum typed as 1 is stored as 2.
void CLeaderSetting::StoreGeneral()
{
    CLeaderSettings& s = m_record.settings;
    s.annotationType = Checked(m_type, s.annotationType);
    s.annotationReuse = Checked(m_reuse, s.annotationReuse);
    s.leaderLine = Checked(m_line, s.leaderLine);
    s.noPointLimit = m_noLimit->isChecked() ? 1 : 0;
    // Kept as typed (also with "No Limit"), but a leader has two points at least.
    s.maximumPoints = std::max(m_maxPoints->GetValue(), CLeaderSettingRecord::kMinPoints);
}

// Fills the controls even while the text tab is out, so they are ready when UpdateForType brings
// it back.
void CLeaderSetting::LoadText()
{
    const CLeaderSettings& s = m_record.settings;
    Check(m_left, s.leftAttachment);
    Check(m_right, s.rightAttachment);
    m_leftJustify->setChecked(s.alwaysLeftJustify != 0);
    m_frameText->setChecked(s.drawFrameText != 0);
    m_underline->setChecked(s.underlineBottomLine != 0);
}

void CLeaderSetting::StoreText()
{
    // While the text page is out of the tabs, its settings keep the values they had.
    if (Tabs()->indexOf(m_textPage) < 0)
        return;
    CLeaderSettings& s = m_record.settings;
    s.leftAttachment = Checked(m_left, s.leftAttachment);
    s.rightAttachment = Checked(m_right, s.rightAttachment);
    s.alwaysLeftJustify = m_leftJustify->isChecked() ? 1 : 0;
    s.drawFrameText = m_frameText->isChecked() ? 1 : 0;
    s.underlineBottomLine = m_underline->isChecked() ? 1 : 0;
}

// Takes type and reuse from the buttons first, because the rest depends on the new type. Going
// from "Text" to "Insert Block" with reuse 2 stores type 3 and reuse 2, removes the text tab,
// disables the reuse buttons and sets reuse back to 0.
void CLeaderSetting::UpdateForType()
{
    CLeaderSettings& s = m_record.settings;
    s.annotationType = Checked(m_type, s.annotationType);
    s.annotationReuse = Checked(m_reuse, s.annotationReuse);
    const bool textPage = CLeaderSettingRecord::HasTextPage(s.annotationType);
    const bool shown = Tabs()->indexOf(m_textPage) >= 0;
    if (textPage && !shown)
        Tabs()->insertTab(1, m_textPage, m_textPage->Caption());
    else if (!textPage && shown) {
        // removeTab does not delete the page; it stays owned by the sheet, so insertTab can show
        // the same widgets again later.
        Tabs()->removeTab(Tabs()->indexOf(m_textPage));
        m_textPage->hide();  // out of the tabs it would still cover the first page
    }
    // A block carries nothing to reuse.
    const bool block = s.annotationType == 3;
    for (QRadioButton* b : m_reuse)
        b->setEnabled(!block);
    if (block) {
        // The setting and the button are changed together, otherwise the next StoreGeneral would
        // bring the old reuse value back. Leaving the block type later enables the buttons but
        // does not restore the earlier choice.
        s.annotationReuse = 0;
        Check(m_reuse, 0);
    }
}

// Both loads must come before the tab changes: those can fire currentChanged, whose handler writes
// the widgets into the settings, and stale widgets would overwrite them.
int CLeaderSetting::exec()
{
    m_record.opening = m_record.settings;
    LoadGeneral();
    LoadText();
    UpdateForType();
    Tabs()->setCurrentIndex(0);
    const int result = CContextPropertySheet::exec();
    // Tab changes and type clicks have already written to the settings by now, so every result
    // other than Accepted needs the copy back.
    if (result != QDialog::Accepted)
        m_record.settings = m_record.opening;
    return result;
}

// Stores before the base class closes the sheet, so the settings are complete when exec returns.
// StoreText skips itself if its tab is out.
void CLeaderSetting::accept()
{
    StoreGeneral();
    StoreText();
    CContextPropertySheet::accept();
}
