#pragma once

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>

namespace quiv::desk::receiving {

// One receipt header as the form's controls hold it, by the indexes of ReceiptFields.h.
struct ReceiptHeader
{
    // The sizes of the control arrays.
    static constexpr int kTexts = 23, kChecks = 9, kCombos = 5, kTextCombos = 3, kDates = 4;

    struct Combo
    {
        QString bound; // key of the chosen row; empty: none
        QString text;  // what the combo shows
        QString tag;
        bool enabled = true;
    };
    std::array<QString, kTexts> txtFields;
    std::array<int, kChecks> chkFields{}; // 0 clear, 1 ticked, 2 grey
    std::array<QString, kChecks> chkTags;
    std::array<Combo, kCombos> cmbFields;
    std::array<QString, kTextCombos> cmbFields1; // Type, Receipt PU/D, food drive
    QString typeTag;                             // the debited reference of a debit memo
    std::array<QDateTime, kDates> dtpFields;     // invalid: no date
    int currentTab = 0;
};

// What the receipt window shows and hides; the load and the display by kind set it.
struct ReceiptLook
{
    static constexpr int kCommands = 13;
    std::array<bool, kCommands> cmdVisible{};
    std::array<bool, kCommands> cmdEnabled{};
    std::array<QString, kCommands> cmdCaption;
    std::array<bool, ReceiptHeader::kChecks> chkVisible{};
    std::array<bool, ReceiptHeader::kChecks> chkEnabled{};
    std::array<bool, ReceiptHeader::kTexts> txtVisible{};
    std::array<bool, ReceiptHeader::kTexts> txtEnabled{};
    std::array<bool, ReceiptHeader::kDates> dtpVisible{};
    bool deleteVisible = true;
    QString totalsHeading;
    QString status; // Label1(14), red; empty: hidden
    QString order;  // Label1(34), red; empty: hidden
    bool approvedByLabelEnabled = true;
    bool approvedByLabelVisible = true;
    bool referenceEnabled = true;
    // The site's relabelling of the labels Label1(i): new captions and hidden labels.
    QMap<int, QString> labelCaption;
    QSet<int> labelHidden;
};

} // namespace quiv::desk::receiving
