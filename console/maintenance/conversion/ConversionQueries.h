#pragma once

#include <QString>

// The statements of the one-time fixes after a data conversion, the receivables corrections
// and the document store.
namespace quiv::console::conversion::queries {

// The marker of a finished after-conversion run (its date and user), and the lock that lets
// only one run look for it at a time.
extern const QString kAfterConversionLock;
extern const QString kAfterConversionRun;
extern const QString kAfterConversionMark;
// The references keep what follows their first hyphen; then the order dates, void orders and
// delivery codes.
extern const QString kOrderRefs;
extern const QString kReceiptRefs;
extern const QString kPostToGLDates;
extern const QString kVoidPickedUp;
extern const QString kDeliveryCodes;

// Receivables corrections.
extern const QString kOrderGrid;
extern const QString kOrderByRef; // the first order of a reference
extern const QString kOrderByID;
extern const QString kAddPayment;
extern const QString kAddMiscCharge;
extern const QString kLockBalanceAgencies;
extern const QString kLockBalanceOrders;
extern const QString kBalancePayments;

// Documents.
extern const QString kStoreDoc;
extern const QString kFirstDoc;

} // namespace quiv::console::conversion::queries
