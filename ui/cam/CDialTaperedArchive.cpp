// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/TaperedPartEditor.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include "ui/cam/CDialTaperedArchive.h"
#include "ui/cam/CDialTaperedPart.h"
#include "ui/cam/CutDialogIcons.h"
#include "ui/cam/CutDialogParts.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kNameColumnWidth = 120;
constexpr int kDistanceColumnWidth = 70;
constexpr int16_t kReferenceFill = 253;
constexpr int16_t kOtherFill = 4;
constexpr uint8_t kSideTransparency = 75;
constexpr const char* kCloneName = "New3DPart";

QString Text(int id)
{
    return QString::fromStdString(TaperedPartText(id));
}

template <class W>
W* Named(W* widget, int id)
{
    return NamedCutControl(widget, id);
}

CDialBrowseTaperedParts::FolderChooser& FolderChooserHook()
{
    static CDialBrowseTaperedParts::FolderChooser chooser;
    return chooser;
}

void AddSide(CQVKCurves& out, const CCurve& side, int16_t fill)
{
    const int index = out.InsertCurveCopy(&side, nullptr, CQVKCurves::kCurrentLayer);
    if (index < 0)
        return;
    CCurve& copy = *out.GetAt(index);
    SetHatchStyle(copy, -1);
    SetFillColor(copy, fill);
    SetFillTransparency(copy, kSideTransparency);
}

}  // namespace

CDialBrowseTaperedParts::FolderChooser CDialBrowseTaperedParts::SetFolderChooser(FolderChooser chooser)
{
    FolderChooser previous = std::move(FolderChooserHook());
    FolderChooserHook() = std::move(chooser);
    return previous;
}

CDialBrowseTaperedParts::CDialBrowseTaperedParts(QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_drawing(std::make_unique<CCadDrawing>())
{
    setWindowTitle(tr("Browse Tapered Parts "));
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    auto* top = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    top->addLayout(column);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("Folder:"), this));
    m_folderText = Named(new QLineEdit(this), 2337);
    m_folderText->setReadOnly(true);
    folderRow->addWidget(m_folderText, 1);
    QPushButton* change = Named(NewCutButton(this, 2338, tr("<- Change folder")), 2338);
    folderRow->addWidget(change);
    column->addLayout(folderRow);

    m_list = Named(new QTreeWidget(this), 1191);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({Text(tapered_msg::kNameColumn), Text(tapered_msg::kSidesDistanceColumn)});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->resizeSection(0, kNameColumnWidth);
    m_list->header()->resizeSection(1, kDistanceColumnWidth);
    column->addWidget(m_list, 1);

    auto* buttons = new QGridLayout;
    const auto button = [this](int id, const QString& text) { return Named(NewCutButton(this, id, text), id); };
    QPushButton* howTo = button(2243, tr("How to create a new Tapered Part"));
    m_modify = button(2241, tr("Modify the selected Tapered Part "));
    m_clone = button(2242, tr("Clone the selected Tapered Part "));
    m_delete = button(1580, tr("Delete the selected Tapered Parts"));
    m_load = button(3, tr("Load a saved cutting project"));
    m_cut = button(1, tr("Cut the selected Tapered Parts"));
    QPushButton* exit = button(2, tr("Exit"));
    QPushButton* help = button(9, tr("&Help"));
    // The buttons' pictures by their resource numbers.
    const std::pair<QPushButton*, int> icons[] = {{m_load, 569}, {m_modify, 526}, {m_delete, 539}, {m_clone, 528},
                                                  {howTo, 564},  {m_cut, 532},    {exit, 563},     {help, 564}};
    for (const auto& [b, icon] : icons)
        b->setIcon(CutDialogIcon(icon));
    buttons->addWidget(howTo, 0, 0, 1, 2);
    buttons->addWidget(m_modify, 1, 0);
    buttons->addWidget(m_clone, 1, 1);
    buttons->addWidget(m_delete, 2, 0);
    buttons->addWidget(m_load, 2, 1);
    buttons->addWidget(m_cut, 3, 0, 1, 2);
    buttons->addWidget(exit, 4, 0);
    buttons->addWidget(help, 4, 1);
    column->addLayout(buttons);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("Sides preview of the selected Tapered Part:"), this));
    m_preview = new CChildCadViewer(this);
    m_preview->setObjectName("ctl1018");
    m_preview->showCoordinates = 1;
    m_preview->showHelpLine = 0;
    m_preview->drawing = m_drawing.get();
    right->addWidget(m_preview, 1);
    top->addLayout(right, 1);

    connect(change, &QPushButton::clicked, this, &CDialBrowseTaperedParts::OnChangeFolder);
    connect(howTo, &QPushButton::clicked, this,
            [] { CContextDialog::ShowHelpPage(CContextDialog::HelpFolder() + "/" + kHowToPage); });
    connect(m_modify, &QPushButton::clicked, this, &CDialBrowseTaperedParts::OnModify);
    connect(m_clone, &QPushButton::clicked, this, &CDialBrowseTaperedParts::OnClone);
    connect(m_delete, &QPushButton::clicked, this, &CDialBrowseTaperedParts::OnDelete);
    connect(m_load, &QPushButton::clicked, this, &CDialBrowseTaperedParts::OnLoadProject);
    connect(m_cut, &QPushButton::clicked, this, &CDialBrowseTaperedParts::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        RedrawPreview();
        UpdateButtons();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_adding)
            accept();
        else
            OnModify();
    });
}

CDialBrowseTaperedParts::~CDialBrowseTaperedParts()
{
    if (m_preview)
        m_preview->drawing = nullptr;
}

void CDialBrowseTaperedParts::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    if (m_adding) {
        m_cut->setText(Text(tapered_msg::kAddSelectedParts));
        m_load->hide();
    } else {
        m_cut->setVisible(static_cast<bool>(cutParts));
        m_load->setVisible(static_cast<bool>(loadProject));
    }
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
    }
    m_folder = GetTaperedPartsFolder();
    m_folderText->setText(QString::fromStdString(m_folder.string()));
    FillPartList();
    UpdateButtons();
}

std::vector<int> CDialBrowseTaperedParts::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void CDialBrowseTaperedParts::FillPartList()
{
    WaitCursorScope wait;
    const std::vector<int> selected = SelectedRows();
    const int remembered = selected.empty() ? 0 : selected.front();
    m_list->clear();
    for (const TaperedPartEntry& entry : ListTaperedParts(m_folder)) {
        auto* item =
            new QTreeWidgetItem({QString::fromStdString(entry.fileName), QString::fromStdString(entry.sidesDistance)});
        item->setTextAlignment(0, Qt::AlignRight);
        item->setTextAlignment(1, Qt::AlignRight);
        m_list->addTopLevelItem(item);
    }
    const int count = m_list->topLevelItemCount();
    if (count == 0) {
        RedrawPreview();
        UpdateButtons();
        return;
    }
    QTreeWidgetItem* item = m_list->topLevelItem(std::clamp(remembered, 0, count - 1));
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
}

fs::path CDialBrowseTaperedParts::GetSelectedPath() const
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return {};
    return m_folder / m_list->topLevelItem(rows[0])->text(0).toStdString();
}

void CDialBrowseTaperedParts::RedrawPreview()
{
    WaitCursorScope wait;
    CQVKCurves& curves = *m_drawing->GetCurves();
    curves.RemoveAllCurves();
    const fs::path path = GetSelectedPath();
    CTaperedPart part;
    if (!path.empty() && part.ReadFile(path)) {
        AddSide(curves, part.GetReferenceSide(), kReferenceFill);
        AddSide(curves, part.GetOtherSide(), kOtherFill);
        curves.RecalcExtents(false);
    }
    m_preview->ZoomExtents();
}

void CDialBrowseTaperedParts::UpdateButtons()
{
    const std::size_t selected = SelectedRows().size();
    m_modify->setEnabled(selected == 1);
    m_clone->setEnabled(selected == 1);
    m_cut->setEnabled(selected >= 1);
    m_delete->setEnabled(selected >= 1);
}

void CDialBrowseTaperedParts::OnChangeFolder()
{
    const std::string prompt = TaperedPartText(tapered_msg::kChoosePartsFolder);
    std::string chosen;
    if (FolderChooserHook())
        chosen = FolderChooserHook()(prompt, m_folder.string());
    else
        chosen = QFileDialog::getExistingDirectory(this, QString::fromStdString(prompt),
                                                   QString::fromStdString(m_folder.string()))
                     .toStdString();
    if (chosen.empty())
        return;
    SetTaperedPartsFolder(chosen);
    m_folder = GetTaperedPartsFolder();
    m_folderText->setText(QString::fromStdString(m_folder.string()));
    FillPartList();
}

void CDialBrowseTaperedParts::OnModify()
{
    const fs::path path = GetSelectedPath();
    if (path.empty())
        return;
    CDialTaperedPart dialog(this);
    if (!dialog.Part().ReadFile(path))
        return;
    dialog.SetFilePath(path);
    dialog.cutParts = cutParts;
    dialog.exec();
    FillPartList();
}

void CDialBrowseTaperedParts::OnClone()
{
    const fs::path path = GetSelectedPath();
    if (path.empty())
        return;
    const fs::path proposed = path.parent_path() / (std::string(kCloneName) + CTaperedPart::kFileExtension);
    const std::string chosen = GetReporter().ChooseFileToSave(
        proposed.string(), TaperedPartText(tapered_msg::kPartFileFilter), &CTaperedPart::kFileExtension[1]);
    if (chosen.empty())
        return;
    std::error_code ec;
    fs::copy_file(path, chosen, fs::copy_options::overwrite_existing, ec);
    FillPartList();
}

void CDialBrowseTaperedParts::OnDelete()
{
    const fs::path path = GetSelectedPath();
    if (path.empty())
        return;
    if (!GetReporter().AskYesNo(tapered_msg::kAreYouSure, TaperedPartText(tapered_msg::kAreYouSure)))
        return;
    std::error_code ec;
    fs::remove(path, ec);
    FillPartList();
}

void CDialBrowseTaperedParts::accept()
{
    m_selectedPaths.clear();
    for (int row : SelectedRows())
        m_selectedPaths.push_back(m_folder / m_list->topLevelItem(row)->text(0).toStdString());
    if (m_adding) {
        QDialog::accept();
        return;
    }
    if (m_selectedPaths.empty())
        return;
    if (cutParts)
        cutParts(this, m_selectedPaths);
}

void CDialBrowseTaperedParts::OnLoadProject()
{
    if (loadProject)
        loadProject(this);
}
