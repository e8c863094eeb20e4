// How a typed text becomes the address the web view loads.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The web search service that receives texts with a space in them.
extern const QString SEARCH_HOST;

using PathExists = std::function<bool(const QString &path)>;

// Tried in this order: an existing local file or directory, a search when the text holds
// a space, the text as it is when it starts with http, https, ftp or file in any letter case,
// "http://" in front when the text names no http(s) scheme, else the text as it is.
QUrl resolveAddress(const QString &req, const PathExists &pathExists);

// The same against the real file system.
QUrl resolveAddress(const QString &req);

// The address as the user may see it, in the field and in the history: without its password.
QString shownAddress(const QUrl &url);
