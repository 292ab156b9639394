#pragma once

// Two things timed side by side: each round runs both, one after the other, first one then the
// other, so that a machine that speeds up or slows down during the run weighs on both alike. The
// ratio reported is the median of the rounds' own ratios, not a ratio of two averages taken at
// different moments.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace quiv::bench {

class Pairs
{
public:
    // Milliseconds of one run of each; `subject` is what is measured, `reference` its yardstick.
    void add(double subjectMs, double referenceMs)
    {
        m_subject.push_back(subjectMs);
        m_reference.push_back(referenceMs);
        if (referenceMs > 0)
            m_ratios.push_back(subjectMs / referenceMs);
    }

    // Runs both, in turn first, and adds the round; gives the subject's milliseconds.
    template<class Subject, class Reference>
    double round(Subject &&subject, Reference &&reference)
    {
        double s = 0, r = 0;
        if (m_subject.size() % 2 == 0) {
            s = timed(subject);
            r = timed(reference);
        } else {
            r = timed(reference);
            s = timed(subject);
        }
        add(s, r);
        return s;
    }

    // The same, each run after its own untimed preparation (the rows it is to work on).
    template<class PrepareSubject, class Subject, class PrepareReference, class Reference>
    double round(PrepareSubject &&prepareSubject, Subject &&subject,
                 PrepareReference &&prepareReference, Reference &&reference)
    {
        double s = 0, r = 0;
        if (m_subject.size() % 2 == 0) {
            prepareSubject();
            s = timed(subject);
            prepareReference();
            r = timed(reference);
        } else {
            prepareReference();
            r = timed(reference);
            prepareSubject();
            s = timed(subject);
        }
        add(s, r);
        return s;
    }

    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // The median of the rounds' ratios.
    double medianRatio() const { return median(m_ratios); }

    // The counters: each side's median in milliseconds (per item, of `items` a round) and the
    // median of the rounds' ratios, each with the least and the most of the rounds beside it
    // (the name with "_min" and "_max"): a figure with its spread.
    void report(benchmark::State &state, const char *subject, const char *reference,
                const char *ratio, double items = 1) const
    {
        spread(state, subject, m_subject, items);
        spread(state, reference, m_reference, items);
        spread(state, ratio, m_ratios, 1);
    }

    // The median of `v` as the counter `name`, its least and most as name_min and name_max,
    // each divided by `items`.
    static void spread(benchmark::State &state, const std::string &name,
                       const std::vector<double> &v, double items = 1)
    {
        state.counters[name] = median(v) / items;
        if (v.empty())
            return;
        const auto [least, most] = std::minmax_element(v.begin(), v.end());
        state.counters[name + "_min"] = *least / items;
        state.counters[name + "_max"] = *most / items;
    }

private:
    template<class F>
    static double timed(F &&f)
    {
        QElapsedTimer t;
        t.start();
        f();
        return double(t.nsecsElapsed()) / 1e6;
    }

    std::vector<double> m_subject, m_reference, m_ratios;
};

} // namespace quiv::bench
