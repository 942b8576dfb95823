/*
 * Passes a file path from a newly started process to one that already listens on a local socket,
 * and brings back its reply. By default both ends build the socket name from the user id and the
 * data folder, so they meet when these agree. The sender writes the path as one UTF-8 line, blocks
 * with time limits and reads '1' for opened or anything else for refused. The listener works from
 * Qt signals, so it needs a running event loop to answer.
 */
#include "app/HandOver.h"

#include "platform/base/Folders.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

QString HandOverServerName()
{
    return HandOverServerName(GetDataFolder());
}

QString HandOverServerName(const std::filesystem::path& dataFolder)
{
    // Copies of one user on one data folder share the settings: they are one program.
    const QByteArray folder = QByteArray::fromStdString(dataFolder.lexically_normal().string());
    // Twelve hex digits keep the name short and free of path separators, whatever the folder is
    // called.
    const QString hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12);
    return QString("Ombrix-%1-%2").arg(::getuid()).arg(hash);
}

HandOverResult OfferFileToRunningCopy(const QString& path, int timeoutMs)
{
    return OfferFileToRunningCopy(path, timeoutMs, HandOverServerName());
}

HandOverResult OfferFileToRunningCopy(const QString& path, int timeoutMs, const QString& serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // The limit counts for each wait by itself: with 5000 ms, connecting, writing and waiting for
    // the answer can take about 15 seconds together.
    if (!socket.waitForConnected(timeoutMs))
        return HandOverResult::NoRunningCopy;
    socket.write(path.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return HandOverResult::NoRunningCopy;
    // The running copy answers once it has opened the file, or refused it.
    while (socket.bytesAvailable() == 0)
        if (!socket.waitForReadyRead(timeoutMs))
            return HandOverResult::NoRunningCopy;
    const QByteArray answer = socket.readAll();
    socket.disconnectFromServer();
    return answer.startsWith('1') ? HandOverResult::Taken : HandOverResult::Refused;
}

CHandOverServer::CHandOverServer(std::function<bool(const QString&)> openFile, QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_openFile(std::move(openFile))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] { Serve(); });
}

bool CHandOverServer::Listen()
{
    const QString name = HandOverServerName();
    if (m_server->listen(name))
        return true;
    // A name left by a copy that ended without closing it answers nobody.
    QLocalSocket probe;
    probe.connectToServer(name);
    // Removing the name comes only after this probe fails, since it would cut a live listener off
    // from new senders.
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool CHandOverServer::IsListening() const
{
    return m_server->isListening();
}

void CHandOverServer::Serve()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // A path can arrive in pieces; they stay buffered in the socket until the newline is
            // there.
            if (!socket->canReadLine())
                return;
            const QString path = QString::fromUtf8(socket->readLine()).trimmed();
            const bool opened = m_openFile && m_openFile(path);
            socket->write(opened ? "1" : "0");
            socket->flush();
        });
    }
}
