// What the benchmarks read of the window's event loop: the longest it was held.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

// The longest gap between two turns of a 1 ms timer since the last restart.
class LoopHold
{
public:
    LoopHold()
    {
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            most = qMax(most, now - last);
            last = now;
        });
    }
    Q_DISABLE_COPY(LoopHold)

    // from now on, with nothing held so far
    void restart()
    {
        clock.start();
        last = most = 0;
        beat.start();
    }
    void stop() { beat.stop(); }
    qint64 longest() const { return most; }

private:
    QElapsedTimer clock;
    QTimer beat;
    qint64 last = 0;
    qint64 most = 0;
};
