#pragma once
// The warning box for a failed file operation: "Failure on <file>" and the cause.

#include <string>

enum class FileErrorCause {
    none = 0,
    generic = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
};

// Message id of the box.
inline constexpr int IDS_FILE_FAILURE_ON = 61456;

// The cause that an errno value stands for.
FileErrorCause FileErrorCauseFromErrno(int error);

// The box text: "Failure on <file>\n" and the cause's text (none for none or unknown
// causes), cut to 399 characters.
std::string FormatFileException(const std::string& fileName, FileErrorCause cause);

// Shows the warning box through the message hook.
void ReportFileException(const std::string& fileName, FileErrorCause cause);
