#pragma once

#include <QString>

/// The address without trailing "/" when it is an http(s) address, else empty: only a web
/// address may be used, never a local program or file.
QString WebServerBase(const QString &server);
/// The maker's web server from the "UpdateServer" entry of AppSettings, without a trailing "/";
/// empty when none is set (the default), and then no page of it is offered.
QString MakerServer();
/// Opens server + path in the desktop's browser; false when no server is set or nothing opened.
bool OpenMakerPage(const QString &path);
