/*
 * Shows one tip at a time from a text file and remembers between runs where to go on. CTipsFile
 * holds the whole file in memory and walks it by byte position, skipping lines that are not tips
 * and wrapping at the end. The dialog restores that position from the Tip section of the registry
 * file when it is built and writes it back when destroyed. A changed time stamp of the tips file
 * discards the stored position. The start-up choice is saved separately, on accept only.
 */
#include "app/TipOfDay.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/RegistryFile.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Tip";

// ReadLine leaves the line end on, so a blank line arrives as "\n" or "\r\n" and is rejected by
// its first character. A semicolon marks a line to skip.
bool IsTip(const std::string& line)
{
    return !line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '\n' && line[0] != '\r' && line[0] != ';';
}

}  // namespace

// Binary mode keeps positions equal to byte offsets in the file, which the stored FilePos relies
// on. A failed open leaves the earlier text and position untouched.
bool CTipsFile::Open(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    m_text = text.str();
    m_position = 0;
    m_open = true;
    return true;
}

bool CTipsFile::Seek(std::int64_t position)
{
    // The end itself is a valid position, because FilePos holds it after the last line was shown;
    // NextTip then wraps. For 100 bytes, 100 is accepted and 101 refused.
    if (!m_open || position < 0 || static_cast<std::uint64_t>(position) > m_text.size())
        return false;
    m_position = static_cast<std::size_t>(position);
    return true;
}

std::optional<std::string> CTipsFile::ReadLine()
{
    if (m_position >= m_text.size())
        return std::nullopt;
    // As a line reader with a buffer of kMaxLine: through the line end or kMaxLine - 1 characters.
    std::size_t end = m_text.find('\n', m_position);
    end = end == std::string::npos ? m_text.size() : end + 1;
    // A longer line comes out in pieces, and NextTip judges each later piece by its own first
    // character. With short lines, "ab\ncd" gives "ab\n", then "cd", then nothing.
    end = std::min(end, m_position + kMaxLine - 1);
    std::string line = m_text.substr(m_position, end - m_position);
    m_position = end;
    return line;
}

std::optional<std::string> CTipsFile::NextTip()
{
    if (!m_open)
        return std::nullopt;
    // At most one pass over the whole file: one without a tip line would never end.
    bool wrapped = false;
    const std::size_t start = m_position;
    for (;;) {
        std::optional<std::string> line = ReadLine();
        if (!line) {
            if (wrapped || m_text.empty())
                return std::nullopt;
            wrapped = true;
            m_position = 0;
            continue;
        }
        // Tested before the stop below, so in a file with a single tip the line ending exactly at
        // start is found again and the same tip returns.
        if (IsTip(*line))
            return line;
        // After the wrap, reaching start means every line has been seen. Starting at byte 50 of a
        // file without tips, the search runs to the end, restarts at 0 and stops once it is at 50
        // or beyond.
        if (wrapped && m_position >= start)
            return std::nullopt;
    }
}

const char* TipsFileName(int languageCode)
{
    static constexpr const char* kNames[] = {"tips.txt",  "tipsE.txt",     "tipsD.txt",
                                             "tipsF.txt", "tipsSpagn.txt", "tipsPort.txt"};
    // Any code outside 0 to 5 falls back to tipsE.txt; 2 gives tipsD.txt.
    return languageCode >= 0 && languageCode < 6 ? kNames[languageCode] : "tipsE.txt";
}

// Empty when the file's time can't be read. The text is in local time, so a changed time zone also
// changes the stamp and restarts the tips.
std::string TipsTimeStamp(const fs::path& file)
{
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(file, ec);
    if (ec)
        return {};
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    char text[64] = {};
    std::tm local{};
    localtime_r(&seconds, &local);
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
    return text;
}

CDialTipOfDay::CDialTipOfDay(const fs::path& programFolder, int languageCode, QWidget* parent)
    : QDialog(parent), m_tip(new QLabel(this)), m_showAtStartup(new QCheckBox("Show at next startup", this)),
      m_next(new QPushButton("&Next tip", this))
{
    setObjectName("TipOfDay");
    setWindowTitle("Tip of the day....");
    auto* heading = new QLabel("Did you know that.....", this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    m_tip->setObjectName("TipText");
    m_tip->setWordWrap(true);
    m_tip->setMinimumSize(360, 120);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tip->setAutoFillBackground(true);
    QPalette white = m_tip->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_tip->setPalette(white);
    m_showAtStartup->setObjectName("ShowAtStartup");
    m_next->setObjectName("NextTip");
    auto* close = new QPushButton("&Close", this);
    close->setObjectName("Close");
    close->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_showAtStartup);
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_tip, 1);
    layout->addLayout(buttons);
    connect(m_next, &QPushButton::clicked, this, [this] { ShowNextTip(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    const IniFilePath registry(GetRegistryFile());
    // StartUp is stored inverted: 0, also the default for a missing key, means the tips are shown.
    m_showAtStartup->setChecked(registry.IniReadInt(kSection, "StartUp", 0) == 0);
    std::int64_t position = registry.IniReadInt(kSection, "FilePos", 0);
    const fs::path file = programFolder / TipsFileName(languageCode);
    // Returning here leaves m_file closed, so the destructor keeps the stored FilePos.
    if (!m_file.Open(file)) {
        m_tip->setText(kNoFileText);
        m_next->setEnabled(false);
        return;
    }
    // A changed file starts again at its first tip.
    const std::string stamp = TipsTimeStamp(file);
    // On a first run the stored stamp is empty and differs, so the file's stamp is saved and
    // reading begins at 0.
    if (stamp != registry.IniReadString(kSection, "TimeStamp", "")) {
        registry.IniWriteString(kSection, "TimeStamp", stamp);
        position = 0;
    }
    // A refused position leaves the file at 0, so after the message the Next button starts from
    // the first tip. Either branch can open a message box before the dialog itself is shown.
    if (!m_file.Seek(position))
        TroubleReading();
    else
        ShowNextTip();
}

CDialTipOfDay::~CDialTipOfDay()
{
    // The position lies just behind the last tip shown, so the next dialog continues with the
    // following one, however this one was closed.
    if (m_file.IsOpen())
        IniFilePath(GetRegistryFile()).IniWriteInt(kSection, "FilePos", static_cast<int>(m_file.Position()));
}

QString CDialTipOfDay::TipText() const
{
    return m_tip->text();
}

void CDialTipOfDay::ShowNextTip()
{
    const std::optional<std::string> tip = m_file.NextTip();
    // Without a tip the label keeps its previous text.
    if (!tip) {
        TroubleReading();
        return;
    }
    m_tip->setText(QString::fromStdString(*tip).trimmed());
}

void CDialTipOfDay::TroubleReading()
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), kTroubleText, QMessageBox::Ok, this);
    box.setObjectName(QString("Message%1").arg(kMsgTroubleReading));
    box.exec();
}

void CDialTipOfDay::accept()
{
    // Reached through the Close button; a dialog dismissed by reject leaves the stored StartUp as
    // it was.
    IniFilePath(GetRegistryFile()).IniWriteInt(kSection, "StartUp", m_showAtStartup->isChecked() ? 0 : 1);
    QDialog::accept();
}
