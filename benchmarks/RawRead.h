#pragma once

// The yardstick of the read benchmarks: a whole result through libpq, every value converted as a
// caller would (numbers parsed, text copied). The test table's text columns are 2, 5, 7 and 9.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QString>

#include <charconv>

namespace quiv::bench {

inline void readWholeRaw(PGconn *conn, const char *query)
{
    PGresult *res = PQexec(conn, query);
    const int rows = PQntuples(res), cols = PQnfields(res);
    double sum = 0;
    qsizetype chars = 0;
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c) {
            const char *v = PQgetvalue(res, i, c);
            const int len = PQgetlength(res, i, c);
            if (c == 2 || c == 5 || c == 7 || c == 9) {
                chars += QString::fromUtf8(v, len).size();
            } else {
                double d = 0;
                std::from_chars(v, v + len, d);
                sum += d;
            }
        }
    PQclear(res);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

} // namespace quiv::bench
