#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/donors/relations/CorrespondenceLogic.h"

namespace quiv::desk::donors::relations {

// The correspondence entry: the widgets of one logged contact over CorrespondenceLogic. One
// window serves the run ("frmCorrespondenceEntry"); "Save and Close" hides it.
class frmCorrespondenceEntry : public common::ClosingForm<CorrespondenceLogic>
{
    Q_OBJECT

public:
    explicit frmCorrespondenceEntry(CorrespondenceLogic::Services services,
                                    QWidget *parent = nullptr);
    static CorrespondenceLogic::Services servicesFrom(common::ClientContext &context);

    // Another entry replaces the one shown only after its edits and lock are settled; false
    // when the user keeps it or the key names no row.
    bool open(const OpenRequest &request);
    void refresh() override;

private:
    void pull() override;
    After command(int index) override;

    bool m_filling = false;
    QLineEdit *m_action = nullptr;
    QLineEdit *m_document = nullptr;
    common::DatePicker *m_recordedOn = nullptr;
    QLineEdit *m_enteredBy = nullptr;
    QPlainTextEdit *m_comment = nullptr;
};

// The correspondence entry "frmCorrespondenceEntry" (frmCorrespondenceEntry.cpp).
void registerCorrespondenceForm(common::ClientContext &context);

} // namespace quiv::desk::donors::relations
