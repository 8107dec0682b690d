#pragma once
// Loopback ports for the servers tests start. Tests run side by side, so a port probed free can
// be taken by another test before a server listens on it: starting tries again on a new one.

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

// A port nothing listens on at this moment, probed as the servers listen (any address); 0 when
// none could be had.
inline int FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0)) return 0;
    return probe.serverPort();
}

// Starts `server` (anything with bool Start(int port)) on a free port.
template<class Server> bool StartOnFreePort(Server &server)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (server.Start(FreePort())) return true;
    }
    return false;
}
