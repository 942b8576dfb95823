#pragma once
// The tip of the day: one tip line at a time from the language's tips file beside
// the program, the place of the next tip kept in the registry file between runs.

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

// Reads tips from a text file: every line that does not begin with a blank, a tab,
// a line end or ";" is a tip. Reading wraps from the end of the file to its start.
class CTipsFile {
public:
    // Lines longer than this are read in pieces of this length.
    static constexpr std::size_t kMaxLine = 1000;

    // False when the file cannot be read.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const { return m_open; }
    // False (position unchanged) when position lies outside the file.
    bool Seek(std::int64_t position);
    std::int64_t Position() const { return static_cast<std::int64_t>(m_position); }
    // The next tip with its line end; none when the whole file holds no tip.
    std::optional<std::string> NextTip();

private:
    std::optional<std::string> ReadLine();

    std::string m_text;
    std::size_t m_position = 0;
    bool m_open = false;
};

// The tips file of a language code (English for unknown codes).
const char* TipsFileName(int languageCode);
// A file time as the C run time's ctime gives it, without the line end.
std::string TipsTimeStamp(const std::filesystem::path& file);

class CDialTipOfDay : public QDialog {
public:
    static constexpr int kMsgTroubleReading = 109;
    static constexpr const char* kNoFileText = "Tips file does not exist in the prescribed directory";
    static constexpr const char* kTroubleText = "Trouble reading the tips file";

    // Reads "Tip"/"StartUp", "FilePos" and "TimeStamp" from the registry file and
    // shows the next tip of the language's file in programFolder.
    CDialTipOfDay(const std::filesystem::path& programFolder, int languageCode, QWidget* parent = nullptr);
    // Keeps the place of the next tip.
    ~CDialTipOfDay() override;

    QString TipText() const;
    // Close keeps the check box: "StartUp" 0 when checked, 1 when clear.
    void accept() override;

private:
    void ShowNextTip();
    void TroubleReading();

    CTipsFile m_file;
    QLabel* m_tip;
    QCheckBox* m_showAtStartup;
    QPushButton* m_next;
};
