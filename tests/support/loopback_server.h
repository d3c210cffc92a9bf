// A one-answer-per-request HTTP server on 127.0.0.1 for the geocoding client's tests and
// the map page's script host.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace tbtest {

// Answers HTTP requests on the event loop of the thread that owns it, so that loop must run while
// a client waits. Bytes are gathered per socket until the headers are complete. The request is
// then counted and its target kept, and the reply is built from the public fields as they stand at
// that moment.
class LoopbackServer : public QObject {
  public:
    LoopbackServer() {
        // Port 0 lets the system pick a free port, which port() reads back.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QString url(const QString& path = QStringLiteral("/maps/api/geocode/xml")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/xml; charset=UTF-8";
    bool silent = false;    // never answers
    QByteArray lastTarget;  // path and query of the last request
    int requests = 0;

  private:
    void serve(QTcpSocket* s) {
        // A request may arrive in several pieces. This reference points into the hash, so it must
        // not be used after the remove below.
        QByteArray& buf = buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        ++requests;
        // "GET /a?b=1 HTTP/1.1" splits into three parts, and the second is the target.
        QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
        if (line.size() >= 2) lastTarget = line[1];
        buffers.remove(s);
        if (silent) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" +
                          "Content-Type: " + contentType + "\r\n" +
                          "Content-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        s->write(head + body);
        // Closes only after the pending reply bytes are written.
        s->disconnectFromHost();
    }
    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
};

}  // namespace tbtest
