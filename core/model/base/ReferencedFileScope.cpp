/*
 * Keeps the referenced file's path and the deferral flag program-wide. A scope moves the outer
 * path into itself and back on destruction, so nested scopes must close in reverse order.
 */
#include "core/model/base/ReferencedFileScope.h"

namespace {
std::string& ReadingReferencedFile()
{
    static std::string path;
    return path;
}
bool& Deferred()
{
    static bool deferred = false;
    return deferred;
}
}  // namespace

bool ReferenceLoadingDeferred()
{
    return Deferred();
}

const std::string& ReferencedFileBeingRead()
{
    return ReadingReferencedFile();
}

ReferencedFileScope::ReferencedFileScope(std::string path)
    : m_previous(std::move(ReadingReferencedFile())), m_previousDeferred(Deferred())
{
    ReadingReferencedFile() = std::move(path);
    Deferred() = true;
}

ReferencedFileScope::~ReferencedFileScope()
{
    ReadingReferencedFile() = std::move(m_previous);
    Deferred() = m_previousDeferred;
}
