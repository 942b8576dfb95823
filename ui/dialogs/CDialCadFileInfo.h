#pragma once
// "Cad file information:": the drawing's path, and when and by which program
// version it was created and last modified. Nothing is written back.

#include "ui/framework/CContextDialog.h"

#include <cstdint>
#include <string>

class CCadDrawing;
class QLabel;
class QLineEdit;

// A file time (seconds since 1970) in the local time zone as "January 05, 2026  - 14:03:09":
// the date in the program's date format (LanguageDateFormat), then the time, with
// English month names whatever the locale.
std::string FileInfoTimeText(int32_t seconds);
std::string FileInfoCreatedLine(const CCadDrawing& drawing);
std::string FileInfoModifiedLine(const CCadDrawing& drawing);

class CDialCadFileInfo : public CContextDialog {
    Q_OBJECT
public:
    CDialCadFileInfo(const std::string& fileName, const CCadDrawing* drawing, QWidget* parent = nullptr);

    QLineEdit* FileNameEdit() const { return m_fileName; }
    QLabel* CreatedLabel() const { return m_created; }
    QLabel* ModifiedLabel() const { return m_modified; }

private:
    QLineEdit* m_fileName = nullptr;
    QLabel* m_created = nullptr;
    QLabel* m_modified = nullptr;
};
