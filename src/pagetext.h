// Turning fetched bytes and compiled-in resources into text.
#pragma once

#include <QByteArray>
#include <QString>

// UTF-8 up to the first NUL byte (all of it when there is none); bad sequences become U+FFFD.
QString utf8UpToNul(const QByteArray &bytes);

// Whether `bytes` are well-formed UTF-8; with `cutAtEnd`, the bytes may stop inside a character,
// as the start of something longer does.
bool isUtf8(const QByteArray &bytes, bool cutAtEnd = false);

// The text of a fetched page: trimmed, and with outputType "text" also stripped of its
// document.write wrapper and of every "<...>" tag (an unclosed "<" stays).
QString pageText(const QByteArray &body, const QString &outputType);

// A compiled-in text resource; empty when it cannot be read.
QString readTextResource(const QString &path);
