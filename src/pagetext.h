// Turning fetched bytes, local text files and compiled-in resources into text.
#pragma once

#include <QByteArray>
#include <QString>

// UTF-8 up to the first NUL byte (all of it when there is none); bad sequences become U+FFFD.
QString utf8UpToNul(const QByteArray &bytes);

// Whether `bytes` are well-formed UTF-8; with `cutAtEnd`, the bytes may stop inside a character,
// as the start of something longer does.
bool isUtf8(const QByteArray &bytes, bool cutAtEnd = false);

// How much of a local text file is read to tell its character set.
constexpr int LOCAL_TEXT_HEAD = 256 * 1024;

// The character set a local text file is shown in, from its first bytes `head` (`whole`: all of
// it): "utf-8" for UTF-8 beyond ASCII; empty where the engine's own Latin-1 stands, and for an
// HTML file whose markup names its own. A byte-order mark decides in the engine in any case.
QByteArray localTextCharset(const QByteArray &head, bool whole, bool html);

// The text of a fetched page: trimmed, and with outputType "text" also stripped of its
// document.write wrapper and of every "<...>" tag (an unclosed "<" stays).
QString pageText(const QByteArray &body, const QString &outputType);

// A stranger's text as our questions show it: a character that hides itself or turns the text
// around (a format or control character) as the code an address spells it with, such as
// "%E2%80%AE", and every white space as one plain space, so that nothing hides what follows.
QString withHiddenCharactersShown(const QString &text);

// A compiled-in text resource; empty when it cannot be read.
QString readTextResource(const QString &path);
