// Times each key typed into an address field whose completer holds a long history, its list
// shown and painted. Usage: address_completer [rows] [characters] [--plain]   (--plain: Qt's own
// completer list, as the window had it before)
#include "addresscompleter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool plain = arguments.contains(QStringLiteral("--plain"));
    const int rows = arguments.value(1).toInt() > 0 ? arguments.value(1).toInt() : 10000;
    const int length = arguments.value(2).toInt() > 0 ? arguments.value(2).toInt() : 2048;

    // as a page that keeps changing its address leaves the history: one site, long addresses
    static const char *hosts[] = {"www.example.com", "www.example.org", "news.example.net", "docs.example.de"};
    QStandardItemModel model;
    QList<QStandardItem *> items;
    for (int i = 0; i < rows; ++i) {
        QString url = QString::fromLatin1(hosts[i % 4]) + QStringLiteral("/?n=%1&pad=").arg(i);
        url += QString(length - url.size(), QLatin1Char('a' + i % 26));
        items.append(new QStandardItem(url));
    }
    model.invisibleRootItem()->insertRows(0, items);

    QLineEdit field;
    field.resize(1000, 30);
    QCompleter *completer = plain ? new QCompleter(&field) : addressCompleter(&model, &field);
    if (plain)
        completer->setModel(&model);
    field.setCompleter(completer);
    field.show();
    field.activateWindow();
    field.setFocus();
    QCoreApplication::processEvents();

    std::printf("%d addresses of %d characters, %s list\n", rows, length, plain ? "Qt's own" : "the browser's");
    qint64 worst = 0;
    for (const QChar key : QStringLiteral("www.e")) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
        QApplication::sendEvent(&field, &press);
        QApplication::sendEvent(&field, &release);
        QCoreApplication::processEvents();
        // the list laid out and painted, as the user sees it
        completer->popup()->repaint();
        QCoreApplication::processEvents();
        const qint64 ms = timer.elapsed();
        worst = std::max(worst, ms);
        std::printf("key '%s'  %5lld ms  (%d matches, list %s)\n", qPrintable(QString(key)), static_cast<long long>(ms),
                    completer->completionCount(), completer->popup()->isVisible() ? "shown" : "hidden");
    }
    std::printf("slowest key %lld ms\n", static_cast<long long>(worst));
    return 0;
}
