#pragma once
// A second start that names a file hands it to the copy already running for the
// same user and data folder, through a local socket only that user can open.

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>

class QLocalServer;

// The socket name of this user's copies working on this data folder.
QString HandOverServerName();
// The same for the copies of the program whose data folder is dataFolder.
QString HandOverServerName(const std::filesystem::path& dataFolder);

enum class HandOverResult { Taken, Refused, NoRunningCopy };

// Offers path to a running copy; Taken when it opened the file, Refused when it
// answered that it would not (no such drawing), NoRunningCopy when none listens.
HandOverResult OfferFileToRunningCopy(const QString& path, int timeoutMs = 5000);
// The same to the copies that listen under serverName.
HandOverResult OfferFileToRunningCopy(const QString& path, int timeoutMs, const QString& serverName);

class CHandOverServer : public QObject {
public:
    // openFile returns whether the file was opened.
    explicit CHandOverServer(std::function<bool(const QString&)> openFile, QObject* parent = nullptr);
    // False when another live copy holds the name.
    bool Listen();
    bool IsListening() const;

private:
    void Serve();
    QLocalServer* m_server;
    std::function<bool(const QString&)> m_openFile;
};
