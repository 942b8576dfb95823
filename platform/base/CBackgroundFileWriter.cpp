/*
 * Holds contents either as a plain memory file or as a ZIP image and moves between the two.
 * BeginWrite hands out the memory file, StartCompression lets a worker thread replace it by the
 * image, and BeginRead expands the image again when needed. The worker and the calling thread
 * share these members, so BeginRead and SaveToFile wait until the busy flag falls and join the
 * worker before they touch the contents.
 */
#include "platform/base/CBackgroundFileWriter.h"

#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipImage.h"

#include <chrono>
#include <optional>

namespace {
const char* const kEntryName = "a.dat";
}  // namespace

CBackgroundFileWriter::~CBackgroundFileWriter()
{
    // Reset joins the workers; destroying a std::thread that is still joinable would end the
    // program.
    Reset();
}

void CBackgroundFileWriter::JoinWorkers()
{
    for (auto& t : m_workers)
        if (t.joinable())
            t.join();
    m_workers.clear();
}

void CBackgroundFileWriter::SetBusy(bool busy)
{
    {
        // The flag changes under the mutex so that a waiter which has just tested it cannot miss
        // the notification before it sleeps.
        std::lock_guard<std::mutex> g(m_busyMutex);
        m_busy = busy;
    }
    m_busyChanged.notify_all();
}

void CBackgroundFileWriter::Reset()
{
    // The worker uses m_memFile and m_image, so it must have ended before they are released.
    JoinWorkers();
    m_memFile.reset();
    m_image.clear();
    // clear alone keeps the capacity; this asks for the memory itself to be given back.
    m_image.shrink_to_fit();
    m_state = StateEmpty;
    m_busy = false;
    m_compressed = false;
    m_expanded = false;
    m_plainSize = 0;
    m_lastError.clear();
}

CMioMemFile* CBackgroundFileWriter::BeginWrite(uint32_t growBytes)
{
    Reset();
    m_state = StateWriting;
    m_memFile = std::make_unique<CMioMemFile>(growBytes);
    return m_memFile.get();
}

bool CBackgroundFileWriter::HasData() const
{
    return !m_image.empty() || m_plainSize != 0 || m_memFile != nullptr;
}

void CBackgroundFileWriter::StartCompression()
{
    if (!HasData() || IsCompressed())
        return;
    // Set before the thread exists: a BeginRead right after this call would otherwise find the
    // flag down and read while the worker is still starting.
    SetBusy(true);
    m_workers.emplace_back([this] { CompressThreadProc(); });
}

int CBackgroundFileWriter::CompressThreadProc()
{
    std::mutex* lock = m_lock != nullptr ? m_lock : &m_ownLock;
    std::lock_guard<std::mutex> guard(*lock);
    Compress();
    return 1;
}

void CBackgroundFileWriter::Compress()
{
    SetBusy(true);
    if (!m_compressed && m_memFile && m_memFile->GetLength() > 0) {
        m_plainSize = m_memFile->GetLength();
        // 1000 bytes stay plain, 1001 are compressed. m_plainSize is set in both cases, which is
        // why IsCompressed also tests m_compressed.
        if (m_plainSize > kCompressThreshold) {
            std::vector<uint8_t> plain = m_memFile->Detach();
            std::vector<uint8_t> image;
            if (!ZipCreateImage(plain.data(), plain.size(), kEntryName, image)) {
                // Keep the contents as they were, uncompressed.
                const uint32_t grow = m_memFile->GetGrowBytes();
                // Taken before the move below, after which plain no longer tells its size.
                const uint64_t length = plain.size();
                m_memFile->Attach(std::move(plain), grow == 0 ? 1024 : grow);
                m_memFile->SetLength(length);
            } else {
                // From here the pointer that BeginWrite returned is no longer valid; readers must
                // get a new one from BeginRead.
                m_memFile.reset();
                m_image = std::move(image);
                m_state = StateCompressed;
                m_expanded = false;
                m_compressed = true;
            }
        }
    }
    SetBusy(false);
}

CMioMemFile* CBackgroundFileWriter::BeginRead()
{
    {
        std::unique_lock<std::mutex> g(m_busyMutex);
        while (m_busy) {
            // Released while messages are pumped, since the worker needs this mutex in SetBusy to
            // report its end. The wait below lasts at most 20 ms, so events are handled between
            // waits.
            g.unlock();
            if (!GetReporter().PumpMessages())
                return nullptr;
            g.lock();
            m_busyChanged.wait_for(g, std::chrono::milliseconds(20), [this] { return !m_busy.load(); });
        }
    }
    // The compression has ended; its thread has nothing left to do.
    JoinWorkers();

    m_state = StateReading;
    if (!IsCompressed()) {
        if (m_memFile)
            m_memFile->SeekToBegin();
        return m_memFile.get();
    }
    // A repeated read gets the copy expanded earlier, without extracting again.
    if (m_expanded && m_memFile) {
        m_memFile->SeekToBegin();
        return m_memFile.get();
    }
    if (m_image.empty())
        return nullptr;
    std::vector<uint8_t> plain;
    if (!ZipExtractFirstEntry(m_image.data(), m_image.size(), plain, m_plainSize) || plain.size() != m_plainSize)
        return nullptr;
    // The image is kept beside the expanded copy, so IsCompressed stays true and SaveToFile can
    // still write the image directly.
    m_memFile = std::make_unique<CMioMemFile>(std::move(plain), 0);
    m_expanded = true;
    return m_memFile.get();
}

bool CBackgroundFileWriter::SaveToFile(const std::filesystem::path& path, bool progress)
{
    // A compression still running would be changing the contents under us.
    {
        std::unique_lock<std::mutex> g(m_busyMutex);
        m_busyChanged.wait(g, [this] { return !m_busy.load(); });
    }
    JoinWorkers();
    SetBusy(true);
    m_lastError.clear();
    bool ok = false;
    if (IsCompressed() && !m_image.empty()) {
        // The image is already the file's form.
        ok = WriteFileAtomic(path, m_image.data(), m_image.size(), &m_lastError);
    } else if (m_memFile && m_memFile->GetLength() > 0) {
        m_plainSize = m_memFile->GetLength();
        // Stays empty for small or silent saves; the report callback then does nothing.
        std::optional<ProgressScope> scope;
        if (progress && m_plainSize > kProgressThreshold)
            scope.emplace(GetStringText(IDS_FILE_WRITING_PROGRESS));
        std::vector<uint8_t> image;
        const ZipProgress report = [&scope](uint64_t done, uint64_t total) {
            if (scope)
                scope->Set(static_cast<long long>(done), static_cast<long long>(total));
        };
        if (!ZipCreateImage(m_memFile->Data(), m_memFile->GetLength(), kEntryName, image, report))
            m_lastError = "compression failed";
        else
            ok = WriteFileAtomic(path, image.data(), image.size(), &m_lastError);
    } else {
        m_lastError = "nothing to save";
    }
    SetBusy(false);
    return ok;
}
