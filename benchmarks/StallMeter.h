#pragma once

// How long the window's thread is kept from its events while a benchmark runs, events let run
// until something holds, and the spread of a figure over the rounds of a benchmark.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace quiv::bench {

// The longest gap between the ticks of a 5 ms timer on the window's thread while it runs: how
// long the window was kept from its events.
class StallMeter
{
public:
    StallMeter()
    {
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout,
                         [this] { m_longest = qMax(m_longest, m_gap.restart()); });
        m_gap.start();
        m_tick.start();
    }
    // A gap still open counts too.
    qint64 longest() const { return qMax(m_longest, m_gap.elapsed()); }
    void restart()
    {
        m_longest = 0;
        m_gap.restart();
    }

private:
    QTimer m_tick;
    QElapsedTimer m_gap;
    qint64 m_longest = 0;
};

// One figure of every round (milliseconds); reported as NAME_min, NAME_median and NAME_max.
class Spread
{
public:
    void add(double ms) { m_values.push_back(ms); }
    void report(benchmark::State &state, const std::string &name) const
    {
        if (m_values.empty())
            return;
        std::vector<double> v = m_values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        state.counters[name + "_min"] = v.front();
        state.counters[name + "_median"] = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        state.counters[name + "_max"] = v.back();
    }

private:
    std::vector<double> m_values;
};

// Lets events run until `done` holds or half a minute has gone; false on the timeout.
template<class Done>
bool runUntil(Done &&done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace quiv::bench
