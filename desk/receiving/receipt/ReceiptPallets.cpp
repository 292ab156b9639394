/*
 * Makes the pallets a receipt's lines still lack and, on request, spreads the loose stock over the
 * empty ones. makePallets runs as one unit: it locks and reads, creates the missing pallets, then
 * hands the loose rows to fillPallets. That step works product by product, planning each pallet's
 * load in memory and writing it before it plans the next.
 */
#include "desk/receiving/receipt/ReceiptPallets.h"

#include "dataserver/PgConnection.h"
#include "desk/receiving/receipt/ReceiptQueries.h"

#include <QList>
#include <QMap>
#include <QPair>

#include <algorithm>

namespace quiv::desk::receiving::receipt {

void makePallets(PgConnection &c, qint64 key, bool fill, bool automatic, const NewPallet &newPallet)
{
    perform(c, [&] {
        // The lock comes before the reads, so the quantities worked out below come from rows
        // already locked.
        if (fill)
            queries::lockLooseStock(c, key);
        Recordset lines = queries::palletLines(c, key, automatic);
        Recordset loose;
        if (fill)
            loose = queries::looseRows(c, key);
        for (; !lines.eof(); lines.MoveNext()) {
            const qint64 product = lines.Fields(0).toLong();
            const qint64 category = lines.Fields(1).toLong();
            const qint64 missing = lines.Fields(2).toLong() - lines.Fields(3).toLong();
            // With 5 pallets wanted and 3 there, two are made; a zero or negative difference makes
            // none.
            for (qint64 i = 0; i < missing; ++i) {
                const qint64 pallet = newPallet(product, category);
                if (automatic)
                    queries::assignPallet(c, pallet, key, product);
            }
        }
        if (fill)
            fillPallets(c, key, loose, newPallet);
    });
}

void fillPallets(PgConnection &c, qint64 key, Recordset &loose, const NewPallet &newPallet)
{
    struct Row
    {
        qint64 id;
        qint64 quantity;
    };
    // The loose rows and the empty pallets of each product, in key order.
    QMap<qint64, QList<Row>> rows;
    QMap<qint64, qint64> category; // of the product's first loose row, for a pallet made here
    for (loose.MoveFirst(); !loose.eof(); loose.MoveNext()) {
        const qint64 product = loose.Fields(1).toLong();
        rows[product].append({loose.Fields(0).toLong(), loose.Fields(3).toLong()});
        if (!category.contains(product))
            category.insert(product, loose.Fields(2).toLong());
    }
    QMap<qint64, QList<qint64>> pallets;
    QMap<qint64, qint64> capacity;
    // Queried after makePallets has created its pallets, so those can be found here too.
    for (Recordset e = queries::emptyPallets(c, key); !e.eof(); e.MoveNext()) {
        pallets[e.Fields(0).toLong()].append(e.Fields(1).toLong());
        capacity.insert(e.Fields(0).toLong(), e.Fields(2).toLong());
    }
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const qint64 product = it.key();
        QList<qint64> &empty = pallets[product];
        // Stock of a line that wants no pallet (its product has no pallet quantity) still
        // needs one to be received.
        if (empty.isEmpty())
            empty.append(newPallet(product, category.value(product)));
        qint64 left = 0;
        for (const Row &r : it.value())
            left += r.quantity;
        const qint64 full = capacity.value(product, 0);
        QList<Row> &queue = it.value();
        for (int k = 0; k < empty.size() && left > 0; ++k) {
            const bool last = k == empty.size() - 1;
            // The last pallet takes all that is left, even above the pallet quantity: 250 loose at
            // 100 a pallet goes 100 and 150 on two pallets, or 100, 100 and 50 on three. Without a
            // pallet quantity the first pallet takes everything.
            const qint64 want = (last || full <= 0) ? left : std::min(full, left);
            QList<QPair<qint64, qint64>> whole;
            qint64 split = 0, splitQuantity = 0, take = 0, got = 0;
            while (got < want && !queue.isEmpty()) {
                Row &r = queue.front();
                if (got + r.quantity <= want) {
                    whole.append({r.id, r.quantity});
                    got += r.quantity;
                    queue.removeFirst();
                } else {
                    // Wanting 100 from rows of 60 and 70, the first goes whole and the second is
                    // split with take 40, leaving 30 loose. The last pallet wants the whole
                    // remainder, so it splits nothing.
                    split = r.id;
                    splitQuantity = r.quantity;
                    take = want - got;
                    got = want;
                }
            }
            queries::fillPallet(c, empty[k], whole, split, splitQuantity, take, got);
            left -= got;
            if (split != 0) {
                // The rest of the split row is a copy of it now, with a key of its own.
                queue.clear();
                // The queue still holds the split row's old key and full quantity, so it is
                // rebuilt from the database before the next pallet is planned.
                for (Recordset r = queries::looseRows(c, key); !r.eof(); r.MoveNext())
                    if (r.Fields(1).toLong() == product)
                        queue.append({r.Fields(0).toLong(), r.Fields(3).toLong()});
            }
        }
    }
}

} // namespace quiv::desk::receiving::receipt
