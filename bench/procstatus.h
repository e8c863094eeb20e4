// What the benchmarks read about a process from /proc.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Peak resident memory of a process so far, in KiB ("self": this process); -1 when unknown.
inline long peakKiB(const QString &pid = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
