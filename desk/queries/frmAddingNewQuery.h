#pragma once

#include "dataserver/Recordset.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quiv::desk::queries {

// "Adding New Query": the name, template and privacy of a new query, and the name and privacy of
// one renamed (its template stays). The caller fills it, shows it modally and reads the Pass
// values: PassPrivate "1" or "0", empty after Cancel.
class frmAddingNewQuery : public QDialog
{
    Q_OBJECT

public:
    explicit frmAddingNewQuery(QWidget *parent = nullptr);

    QString PassQueryGroup;
    QString PassQryName;
    QString PassQryTemplate;
    QString PassPrivate;

    // The group's templates (QueryTemplateID, QueryDisplayName); none chosen ("0").
    void Form_Load(const Recordset &templates);
    // For a rename: the query's name, template (shown, not changed) and privacy.
    void showQuery(const QString &name, const QString &templateName, bool isPrivate);
    // 0 "OK", 1 "Cancel".
    void cmdAction_Click(int index);

    QLineEdit *txtFields = nullptr;
    QComboBox *cmbFields = nullptr;
    QCheckBox *chkFields = nullptr;
    std::array<QPushButton *, 2> cmdAction{};

protected:
    // The close box counts as Cancel.
    void reject() override;
};

} // namespace quiv::desk::queries
