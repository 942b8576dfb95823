/*
 * Keeps one hook table and one current referenced-file path for the whole program; a scope puts
 * back the path it replaced, so nested scopes must close innermost first.
 */
#include "core/model/KindHooks.h"

CKindHooks& GetKindHooks()
{
    static CKindHooks hooks;
    return hooks;
}

namespace {
std::string& ReadingReferencedFile()
{
    static std::string path;
    return path;
}
}  // namespace

const std::string& ReferencedFileBeingRead()
{
    return ReadingReferencedFile();
}

ReferencedFileScope::ReferencedFileScope(std::string path) : m_previous(std::move(ReadingReferencedFile()))
{
    ReadingReferencedFile() = std::move(path);
}

ReferencedFileScope::~ReferencedFileScope()
{
    ReadingReferencedFile() = std::move(m_previous);
}
