/*
 * Turns a failed file operation into a warning the user can read. An errno value is first reduced
 * to a FileErrorCause, the cause is then joined to the file name, and the text goes to the
 * program's reporter. Reporting only shows the message and throws nothing, so the caller must
 * itself give up the operation.
 */
#include "core/settings/FileException.h"

#include "platform/base/Reporter.h"

#include <cerrno>

namespace {

// There is no default case, so a compiler can warn when a new cause lacks a text. Null comes back
// for none and for values outside the enumeration.
const char* CauseText(FileErrorCause cause)
{
    switch (cause) {
    case FileErrorCause::generic: return "Unhandled error";
    case FileErrorCause::fileNotFound: return "File not found";
    case FileErrorCause::badPath: return "Invalid path";
    case FileErrorCause::tooManyOpenFiles: return "To many open files";
    case FileErrorCause::accessDenied: return "Access denied";
    case FileErrorCause::invalidFile: return "Invalid file handle ";
    case FileErrorCause::removeCurrentDir: return "Impossible to delete working directory";
    case FileErrorCause::directoryFull: return "Directory full";
    case FileErrorCause::badSeek: return "Seek error";
    case FileErrorCause::hardIO: return "Hardware error";
    case FileErrorCause::sharingViolation:
        return "This file is probably locked by another application, I cannot write it";
    case FileErrorCause::lockViolation: return "Blocked";
    case FileErrorCause::diskFull: return "Disk full";
    case FileErrorCause::endOfFile: return "End of file reached";
    case FileErrorCause::none: break;
    }
    return nullptr;
}

// The message buffer held 400 characters with its terminator.
constexpr std::size_t kMaxMessageLength = 399;

}  // namespace

// Pass the errno value saved right after the failing call, since later library calls may overwrite
// it.
FileErrorCause FileErrorCauseFromErrno(int error)
{
    switch (error) {
    case 0: return FileErrorCause::none;
    case ENOENT: return FileErrorCause::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return FileErrorCause::badPath;
    case EMFILE:
    case ENFILE: return FileErrorCause::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return FileErrorCause::accessDenied;
    case EBADF: return FileErrorCause::invalidFile;
    case ESPIPE: return FileErrorCause::badSeek;
    case EIO: return FileErrorCause::hardIO;
    case ETXTBSY:
    case EBUSY: return FileErrorCause::sharingViolation;
    // EDQUOT means the user's quota is used up, which looks the same to the user even if the disk
    // has room.
    case ENOSPC:
    case EDQUOT: return FileErrorCause::diskFull;
    default: return FileErrorCause::generic;
    }
}

std::string FormatFileException(const std::string& fileName, FileErrorCause cause)
{
    // The cause comes last, so a very long file name pushes it out of the text when the length is
    // cut.
    std::string text = "Failure on " + fileName + "\n";
    if (const char* c = CauseText(cause))
        text += c;
    if (text.size() > kMaxMessageLength) {
        // text[cut] is the first byte to be dropped. If a two-byte character lies at 398 and 399,
        // byte 399 is a continuation byte, so cut steps back to 398 and the whole character goes.
        std::size_t cut = kMaxMessageLength;
        // Never split a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

// The text is formatted here in full; the id goes along with it to the reporter.
void ReportFileException(const std::string& fileName, FileErrorCause cause)
{
    GetReporter().ShowMessage(IDS_FILE_FAILURE_ON, FormatFileException(fileName, cause), MessageType::Warning);
}
