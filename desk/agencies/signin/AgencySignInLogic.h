#pragma once

#include "dataserver/Variant.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/common/Services.h"

#include <QString>

#include <array>

namespace quiv::desk::agencies::signin {

// What the desk sees of an agency that has just signed in: its header, opening hours and four
// lists. A view: it reads and never writes, and a failing read leaves its part empty.
class AgencySignInLogic
{
public:
    enum Tab { kOpenOrders = 0, kAR = 1, kGrants = 2, kContacts = 3, kHours = 4, kTabs = 5 };
    // Text boxes by their index on the window: header 0-7, "From" 8-14, "To" 21-27, comments 30.
    static constexpr int kTxt = 31;
    // Tick boxes 4-19: AM 4-10, PM 12-18, open 24 hours 19.
    static constexpr int kChk = 20;
    static constexpr int kOpen24 = 19;

    struct Services
    {
        common::Services common;
    };
    explicit AgencySignInLogic(Services services);

    Variant PassSelected; // the agency's key

    std::array<QString, kTxt> txtFields;
    std::array<bool, kChk> chkFields{};
    QString cmbFields1;                 // State
    std::array<QString, 2> mskFields;   // Phone, Fax; empty when the stored number misfits
    bool found = false;                 // whether the agency row was there

    // Reads the agency row and fills the header and hours.
    void Load();
    // The statement of a list tab (empty for the hours); the AR tab's is a shape.
    QString statementOf(int tab) const;
    // The layout file a list tab's grid starts from, in the user's folder.
    QString layoutFile(int tab) const;

    static QString tabCaption(int tab);
    // The column of a text box or tick box; empty for an index the window does not have.
    static QString txtColumn(int index);
    static QString chkColumn(int index);
    static constexpr const char *kPhoneMask = "(###)###-####";

    const Services &services() const { return m_s; }

private:
    long agencyKey() const;

    Services m_s;
};

} // namespace quiv::desk::agencies::signin
