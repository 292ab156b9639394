#pragma once

#include "dataserver/Variant.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/common/Services.h"

#include <QString>

#include <array>

namespace quiv::desk::agencies::signin {

// The agency's header and hours as the sign-in window shows them.
struct AgencySignInView
{
    // Text boxes by their index on the window: header 0-7, "From" 8-14, "To" 21-27, comments 30.
    static constexpr int kTexts = 31;
    // Tick boxes 4-19: AM 4-10, PM 12-18, open 24 hours 19.
    static constexpr int kChecks = 20;
    std::array<QString, kTexts> txtFields;
    std::array<bool, kChecks> chkFields{};
    QString cmbFields1;               // State
    std::array<QString, 2> mskFields; // Phone, Fax; empty when the stored number misfits
    bool found = false;               // whether the agency row was there
};

// What the desk sees of an agency that has just signed in: its header, opening hours and four
// lists. A view: it reads and never writes, and a failing read leaves its part empty.
class AgencySignInLogic
{
public:
    enum Tab { kOpenOrders = 0, kAR = 1, kGrants = 2, kContacts = 3, kHours = 4, kTabs = 5 };
    static constexpr int kTxt = AgencySignInView::kTexts;
    static constexpr int kChk = AgencySignInView::kChecks;
    static constexpr int kOpen24 = 19;

    struct Services
    {
        common::Services common;
    };
    explicit AgencySignInLogic(Services services);

    // The agency the window shows, by its key.
    void setSelected(const Variant &agency) { PassSelected = agency; }
    // What the window shows of it.
    const AgencySignInView &view() const { return m_v; }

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
    Variant PassSelected; // the agency's key
    AgencySignInView m_v;
};

} // namespace quiv::desk::agencies::signin
