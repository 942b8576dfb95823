#include "ui/framework/CDialComboChooser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTimer>

namespace {

// The box is a little lower than the cell so that the cell's grid stays visible.
constexpr int kHeightMargin = 2;

// A combo box that reports its drop-down closing.
class CChooserCombo final : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onClosed;
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (onClosed)
            onClosed();
    }
};

}  // namespace

CDialComboChooser::CDialComboChooser(QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_combo(new CChooserCombo(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetControlId(m_combo, kComboId);
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        m_chosen = m_combo->itemText(index);
        m_combo->setEditText(m_chosen);
        accept();
    });
    // The list closes before it reports a picked entry: the closing ends the chooser
    // only when no entry was picked by then.
    static_cast<CChooserCombo*>(m_combo)->onClosed = [this] {
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && result() == 0) {
                m_chosen = m_combo->currentText();
                accept();
            }
        });
    };
}

void CDialComboChooser::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    m_combo->setEditText(m_chosen);
    setGeometry(m_rect);
    m_combo->setGeometry(0, 0, m_rect.width(), std::max(0, m_rect.height() - kHeightMargin));
    if (m_choices) {
        QStringList items;
        for (const std::string& c : *m_choices)
            items.push_back(QString::fromStdString(c));
        items.sort();
        m_combo->addItems(items);
    }
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(m_chosen);
}

void CDialComboChooser::showEvent(QShowEvent* event)
{
    CContextDialog::showEvent(event);
    m_combo->setFocus();
}

std::optional<std::string> CDialComboChooser::Choose(QWidget* parent, const std::vector<std::string>& choices,
                                                     const std::string& current, const QRect& rect)
{
    CDialComboChooser chooser(parent);
    chooser.m_choices = &choices;
    chooser.m_rect = rect;
    chooser.m_chosen = QString::fromStdString(current);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.m_chosen.toStdString();
}
