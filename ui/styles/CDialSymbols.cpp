// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CSymbol.h"

#include "ui/styles/CDialSymbols.h"

#include "platform/base/Reporter.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/StylePreviewImage.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Two dialogs share one icon list: a helper builds it, FillSymbolList loads it from the library,
// and AddButtons wires OK, Cancel and Help. Each dialog reads the library only while it is being
// constructed, through a const reference. The result is just a name in a public member, set in
// accept(), so the caller reads it once the dialog has closed with OK.
constexpr int kIconSide = 32;

QListWidget* MakeSymbolList()
{
    auto* list = new QListWidget;
    list->setObjectName("Symbols");
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kIconSide, kIconSide));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(true);
    return list;
}

QDialogButtonBox* AddButtons(CContextDialog* dialog, QVBoxLayout* layout, int templateId)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons);
    // QDialog::accept is virtual, so this connection reaches the overrides below, which can return
    // early and keep the dialog open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The number is captured by value because the lambda outlives this call.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                     [templateId] { CContextDialog::CallHelpContext(CContextDialog::kHelpContextBase + templateId); });
    return buttons;
}
}  // namespace

void FillSymbolList(QListWidget* list, const CSymbolLibrary& library)
{
    // Clearing deletes the old items, so a second fill does not double the entries.
    list->clear();
    for (int i = 0; i < library.GetSize(); ++i) {
        const CSymbol* symbol = library.GetAt(i);
        if (!symbol)
            continue;
        // Giving the list as parent both inserts the item and hands over its ownership, so no
        // pointer is kept.
        new QListWidgetItem(QIcon(QPixmap::fromImage(DrawSymbolPreview(symbol, kIconSide, kIconSide))),
                            QString::fromStdString(symbol->SymbolName()), list);
    }
    list->sortItems();
}

CDialNewSymbol::CDialNewSymbol(const CSymbolLibrary& library, QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setObjectName("NewSymbolDialog");
    setWindowTitle(tr("New Symbol..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Symbol list :")));
    m_list = MakeSymbolList();
    FillSymbolList(m_list, library);
    layout->addWidget(m_list);
    layout->addWidget(new QLabel(tr("Symbol name :")));
    // The name becomes a file name in the symbol folder.
    m_edit = new CEditFileName(this);
    m_edit->setObjectName("SymbolName");
    m_edit->setMaxLength(kMaxNameLength);
    layout->addWidget(m_edit);
    // The name field starts empty and the connection below reacts only to changes, so OK is
    // disabled by hand here.
    m_ok = AddButtons(this, layout, kTemplateId)->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    // A text of blanks only still enables OK; accept() trims it and refuses it there.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_ok->setEnabled(!text.isEmpty()); });
    // A picked symbol's name may be taken over, to replace that symbol.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> picked = m_list->selectedItems();
        if (!picked.isEmpty())
            m_edit->setText(picked.front()->text());
    });
}

// Each early return leaves the dialog open and m_name untouched; m_name is set only after the
// checks have passed.
void CDialNewSymbol::accept()
{
    const QString name = m_edit->text().trimmed();
    if (name.isEmpty()) {
        GetReporter().ShowMessage(0, "The symbol name is missing, or it includes some invalid chars",
                                  MessageType::Warning);
        return;
    }
    // The comparison ignores case, so "door" meets an existing "Door" and asks first; answering no
    // goes back to the dialog.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text().compare(name, Qt::CaseInsensitive) == 0 &&
            !GetReporter().AskYesNo(0, "A symbol with this name already exists, will you overwrite it?"))
            return;
    m_name = name.toStdString();
    CContextDialog::accept();
}

CDialSelectSymbol::CDialSelectSymbol(const CSymbolLibrary& library, QWidget* parent)
    : CContextDialog(kTemplateId, parent)
{
    setObjectName("SelectSymbolDialog");
    setWindowTitle(tr("Select Symbol :"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Symbols list :")));
    m_list = MakeSymbolList();
    FillSymbolList(m_list, library);
    layout->addWidget(m_list);
    AddButtons(this, layout, kTemplateId);
    // A double click takes the same path as OK.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void CDialSelectSymbol::accept()
{
    // The current item can be one that is not selected, so both are checked before its name is
    // taken.
    if (const QListWidgetItem* item = m_list->currentItem(); item && item->isSelected())
        m_chosenName = item->text().toStdString();
    CContextDialog::accept();
}
