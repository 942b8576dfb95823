#pragma once
// Owns one memory file and can shrink it into a ZIP image on a worker thread,
// expand it again on demand, and save it to disk as a ZIP file with the entry
// "a.dat". Undo steps keep their entities in such writers; the compressed
// drawing format is written by it.

#include "platform/base/CMioMemFile.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CBackgroundFileWriter {
public:
    enum State : int { StateEmpty = 0, StateWriting = 1, StateReading = 2, StateCompressed = 3 };

    // Contents up to this size stay plain.
    static constexpr uint64_t kCompressThreshold = 1000;
    // Larger saves show a progress window when asked to.
    static constexpr uint64_t kProgressThreshold = 200000;

    CBackgroundFileWriter() = default;
    virtual ~CBackgroundFileWriter();
    CBackgroundFileWriter(const CBackgroundFileWriter&) = delete;
    CBackgroundFileWriter& operator=(const CBackgroundFileWriter&) = delete;

    // Releases what the state holds; the lock stays.
    void Reset();
    // Reset, then a new memory file with that growth step to write into.
    CMioMemFile* BeginWrite(uint32_t growBytes);
    // Compresses on a worker thread; nothing when there is no data or it is
    // compressed already.
    void StartCompression();
    // Waits for a running compression while the user interface keeps handling
    // events; returns the contents rewound, or null when the application is
    // quitting (or, for a damaged image, when it cannot be expanded).
    CMioMemFile* BeginRead();
    // Writes the contents as a ZIP file through the platform's atomic writer
    // (links followed, a read-only file refused, permissions kept, flushed to
    // disk). False when there is nothing to save or writing failed; the old file
    // is then untouched and GetLastError says why.
    bool SaveToFile(const std::filesystem::path& path, bool progress);

    bool HasData() const;
    bool IsCompressed() const { return m_compressed && m_plainSize != 0; }
    bool IsBusy() const { return m_busy.load(); }
    int GetState() const { return m_state; }
    std::mutex* GetLock() const { return m_lock; }
    // The owner's lock, shared by the writers of one undo step.
    void SetLock(std::mutex* lock) { m_lock = lock; }
    const std::string& GetLastError() const { return m_lastError; }

    // Runs on the worker thread, under the lock.
    void Compress();
    int CompressThreadProc();

private:
    void JoinWorkers();
    void SetBusy(bool busy);

    std::unique_ptr<CMioMemFile> m_memFile;
    int m_state = StateEmpty;
    std::atomic<bool> m_busy{false};
    bool m_compressed = false;
    bool m_expanded = false;
    std::vector<uint8_t> m_image;
    uint64_t m_plainSize = 0;
    std::mutex* m_lock = nullptr;
    std::mutex m_ownLock;  // used while the owner has set none
    std::mutex m_busyMutex;
    std::condition_variable m_busyChanged;
    std::vector<std::thread> m_workers;
    std::string m_lastError;
};
