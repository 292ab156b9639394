#pragma once

#include "tests/dataserver/stock/StockTest.h"

namespace quiv::test {

// A box product "BOX" with its bill of materials, orders built from it and stock of their
// components, each on a receipt of its own.
class FoodBox : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        boxProduct = rows.product(QStringLiteral("BOX"), cat, 20);
    }

    // A receipt of its own per product and expiry, since the expiry is the receipt line's.
    long stock(long product, int quantity, const QString &expires = {}, long location = 0,
               long category = 0, const QString &receivedOn = QStringLiteral("2024-01-01"))
    {
        const long log = rows.receipt(wh, QStringLiteral("R%1").arg(++receipts),
                                      QStringLiteral("Receipt"), donor);
        quiv::test::StockRows::Line l;
        l.logID = log;
        l.productID = product;
        l.categoryID = category ? category : cat;
        l.requested = l.received = quantity;
        l.expires = expires;
        l.receivedOn = receivedOn;
        rows.line(l);
        quiv::test::StockRows::Placement p;
        p.logID = log;
        p.productID = product;
        p.categoryID = l.categoryID;
        p.warehouseID = wh;
        p.locationID = location ? location : bulk;
        p.palletID = 700 + receipts;
        p.quantity = quantity;
        p.weight = 1;
        return rows.placement(p);
    }
    long bomLine(const QString &description, int quantityPer)
    {
        return number(QStringLiteral("INSERT INTO tblBOMDet (ParentProductID, Description, "
                                     "QuantityPer) VALUES (%1, '%2', %3) RETURNING BOMDetID")
                          .arg(boxProduct)
                          .arg(description)
                          .arg(quantityPer));
    }
    void choice(long bomDet, long product, const QString &priority = QStringLiteral("NULL"),
                long makeFrom = 0)
    {
        exec(QStringLiteral("INSERT INTO tblBOMDetDet (BOMDetID, ProductID, ProductCatID, "
                            "Priority, MakeFromProductID, MakeFromProductCatID) "
                            "VALUES (%1, %2, %3, %4, %5, %6)")
                 .arg(bomDet)
                 .arg(product)
                 .arg(cat)
                 .arg(priority)
                 .arg(makeFrom ? QString::number(makeFrom) : QStringLiteral("NULL"))
                 .arg(makeFrom ? QString::number(cat) : QStringLiteral("NULL")));
    }
    // An order of `boxes` boxes, built: one line per bill line. Returns the order key.
    long builtOrder(int boxes)
    {
        const long fbo = number(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, ParentProductID, "
                                               "WarehouseID, OrderQuantity, ShippedQuantity, "
                                               "Status) VALUES ('F%1', %2, %3, %4, 0, '2-Built') "
                                               "RETURNING FBOID")
                                    .arg(++orders)
                                    .arg(boxProduct)
                                    .arg(wh)
                                    .arg(boxes));
        exec(QStringLiteral("INSERT INTO tblFBODet (FBOID, BOMDetID, RequiredQuantity, "
                            "AllocatedQuantity, ShippedQuantity, SumWeight) SELECT %1, BOMDetID, "
                            "QuantityPer * %2, 0, 0, 0 FROM tblBOMDet WHERE ParentProductID = %3 "
                            "ORDER BY BOMDetID")
                 .arg(fbo)
                 .arg(boxes)
                 .arg(boxProduct));
        return fbo;
    }
    long lineOf(long fbo, long bomDet)
    {
        return number(QStringLiteral("SELECT FBODetID FROM tblFBODet WHERE FBOID = %1 AND "
                                     "BOMDetID = %2")
                          .arg(fbo)
                          .arg(bomDet));
    }
    long tiedTo(long fboDet, long product = 0)
    {
        return rows.units(
            QStringLiteral("FBODetID = %1 AND OrderDetID = 0").arg(fboDet)
            + (product ? QStringLiteral(" AND ProductID = %1").arg(product) : QString()));
    }
    long tiedToOrder(long fbo)
    {
        return rows.units(QStringLiteral("FBODetID IN (SELECT FBODetID FROM tblFBODet "
                                         "WHERE FBOID = %1)")
                              .arg(fbo));
    }

    long boxProduct = 0;
    int receipts = 1;
    int orders = 0;
};

} // namespace quiv::test
