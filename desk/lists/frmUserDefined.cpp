#include "desk/lists/frmUserDefined.h"

#include "client/Twips.h"
#include "desk/common/ClientContext.h"
#include "desk/lists/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace quiv::desk::lists {
namespace {

const QString kSection = QStringLiteral("Settings");
const QDateTime kEmptyDate(QDate(1900, 1, 1), QTime(0, 0));

int px(int twips) { return twips / client::kTwipsPerPixel; }

const int kRowHeight = px(345);
const int kPanelTop = px(855);
const int kButtonsBelow = 40;

} // namespace

frmUserDefined::frmUserDefined(common::Services services, QWidget *parent)
    : QDialog(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmUserDefined"));
    setWindowTitle(QStringLiteral("User Defined"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(QStringLiteral("Please Choose a Group"), this);
    Label1->move(px(2040), px(300));
    Label1->adjustSize();
    cmbFieldsGrp = new QComboBox(this);
    cmbFieldsGrp->setObjectName(QStringLiteral("cmbFieldsGrp"));
    cmbFieldsGrp->setGeometry(px(1440), px(700), px(3015), 24);

    Label10 = new QLabel(QStringLiteral("Details for User Defined Group: "), this);
    Label10->move(px(120), px(120));
    Label10->adjustSize();
    txtFields1 = new QLineEdit(this);
    txtFields1->setObjectName(QStringLiteral("txtFields1"));
    txtFields1->setGeometry(px(2610), px(75), px(2415), 24);
    txtFields1->setReadOnly(true);
    Label11 = new QLabel(QStringLiteral("Entry Date"), this);
    Label11->move(px(5400), px(120));
    Label11->adjustSize();
    dtpFields1 = new QDateTimeEdit(this);
    dtpFields1->setObjectName(QStringLiteral("dtpFields1"));
    dtpFields1->setGeometry(px(6360), px(75), px(3015), 24);
    dtpFields1->setCalendarPopup(true);
    dtpFields1->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    const std::array<std::pair<const char *, int>, 5> titles = {{{"Code Name", 1065},
                                                                 {"Value", 4200},
                                                                 {"Data Type", 6690},
                                                                 {"Priority", 8160},
                                                                 {"Comment", 8835}}};
    for (const auto &[text, left] : titles) {
        auto *l = new QLabel(QString::fromLatin1(text), this);
        l->move(px(left), px(555));
        l->adjustSize();
        m_titles.append(l);
    }

    Picture1 = new QScrollArea(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::NoFrame);
    Picture1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Picture2 = new QWidget;
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture1->setWidget(Picture2);

    const std::array<QString, 3> captions = {QStringLiteral("&Save"), QStringLiteral("&Cancel"),
                                             QStringLiteral("&Inactive")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(captions[size_t(i)], this);
        b->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        b->setGeometry(px(1320 + 1080 * i), px(1560), px(960), px(330) + 4);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                ui::guarded(QStringLiteral("cmdAction_Click"), [this, i] { cmdAction_Click(i); }));
        cmdAction[size_t(i)] = b;
    }
    resize(px(13740), px(2265));
}

QString frmUserDefined::positionKey(const char *what) const
{
    return (m_logic.headerMode() ? QStringLiteral("UDEntity") : QStringLiteral("UDEntityDet"))
           + QString::fromLatin1(what);
}

void frmUserDefined::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        Form_Load();
}

void frmUserDefined::Form_Load()
{
    m_loaded = true;
    m_rowsLoaded = false;
    clearRows();
    const bool header = m_logic.headerMode();
    const bool update = !m_logic.addNew();
    Label1->setVisible(header);
    cmbFieldsGrp->setVisible(header);
    Label10->setVisible(!header);
    txtFields1->setVisible(!header);
    Label11->setVisible(!header);
    dtpFields1->setVisible(!header);
    for (QLabel *l : m_titles)
        l->setVisible(!header);
    Picture1->setVisible(!header);
    cmdAction[UserDefinedLogic::kInactive]->setVisible(header);
    setMinimumWidth(0);

    if (header) {
        resize(px(6000), px(2265));
        cmbFieldsGrp->clear();
        for (const UserDefinedLogic::Group &grp : m_logic.groups())
            cmbFieldsGrp->addItem(grp.name, qlonglong(grp.id));
        // An existing link shows its group and cannot change it; only it can be made inactive.
        if (update) {
            const int i = cmbFieldsGrp->findData(qlonglong(m_logic.opening().groupID));
            if (i >= 0)
                cmbFieldsGrp->setCurrentIndex(i);
            else
                cmbFieldsGrp->setEditText(m_logic.opening().groupName);
        } else {
            cmbFieldsGrp->setCurrentIndex(-1);
        }
        cmbFieldsGrp->setEnabled(!update);
        cmdAction[UserDefinedLogic::kSave]->setEnabled(!update);
        cmdAction[UserDefinedLogic::kInactive]->setEnabled(update);
    } else {
        resize(px(13020), px(2265) + 120);
        setMinimumWidth(px(13890) - 60);
        txtFields1->setText(m_logic.opening().groupName);
        txtFields1->setEnabled(false);
        cmdAction[UserDefinedLogic::kSave]->setEnabled(true);
        m_logic.loadDetail();
        dtpFields1->setDateTime(m_logic.entryDate().isValid() ? m_logic.entryDate()
                                                              : QDateTime::currentDateTime());
        // The date of an existing entry is fixed.
        dtpFields1->setEnabled(!update);
        buildRows();
        resize(width(), kPanelTop + qMin(int(m_logic.rows().size()), 12) * kRowHeight + 120);
    }
    restorePosition();
    m_rowsLoaded = true;
}

void frmUserDefined::restorePosition()
{
    const QString app = m_logic.services().programTitle;
    auto read = [&](const char *what, int current) {
        bool ok = false;
        const int v = settings::getSetting(app, kSection, positionKey(what)).toInt(&ok);
        return ok ? px(v) : current;
    };
    const QRect g = geometry();
    const int w = read("Width", g.width());
    const int h = read("Height", g.height());
    resize(qMax(w, minimumWidth()), h);
    move(read("Left", g.x()), read("Top", g.y()));
}

void frmUserDefined::clearRows()
{
    for (auto *map : {&txtFields2, &txtFields3, &txtFields4, &txtFields5, &txtFields6}) {
        qDeleteAll(*map);
        map->clear();
    }
    qDeleteAll(dtpFields);
    dtpFields.clear();
    qDeleteAll(Check1);
    Check1.clear();
    qDeleteAll(Check2);
    Check2.clear();
}

void frmUserDefined::buildRows()
{
    const bool update = !m_logic.addNew();
    int i = 1;
    for (const UserDefinedRow &r : m_logic.rows()) {
        const int top = px(200) + kRowHeight * (i - 1);
        auto box = [&](QMap<int, QLineEdit *> &map, const char *name, int left, int width,
                       const QString &text, bool editable) {
            auto *e = new QLineEdit(text, Picture2);
            e->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
            e->setGeometry(px(left), top, px(width), kRowHeight - 3);
            e->setReadOnly(!editable);
            if (!editable)
                e->setFocusPolicy(Qt::NoFocus);
            map.insert(i, e);
        };
        box(txtFields2, "txtFields2", 0, 3015, r.codeName, false);
        box(txtFields4, "txtFields4", 6000, 2055, r.dataType, false);
        box(txtFields5, "txtFields5", 8160, 465, r.priority, false);
        switch (r.kind) {
        case UserDefinedRow::Kind::Date: {
            auto *d = new QDateTimeEdit(Picture2);
            d->setObjectName(QStringLiteral("dtpFields_%1").arg(i));
            d->setGeometry(px(3000), top, px(3015), kRowHeight - 3);
            d->setCalendarPopup(true);
            d->setDisplayFormat(r.dataType == QLatin1String("TIME")
                                    ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                    : QStringLiteral("yyyy-MM-dd"));
            // The lowest date stands for "no value".
            d->setMinimumDateTime(kEmptyDate);
            d->setSpecialValueText(QStringLiteral(" "));
            if (update)
                d->setDateTime(r.date.isValid() ? r.date : kEmptyDate);
            else
                d->setDateTime(r.dataType == QLatin1String("TIME")
                                   ? QDateTime::currentDateTime()
                                   : QDate::currentDate().startOfDay());
            dtpFields.insert(i, d);
            break;
        }
        case UserDefinedRow::Kind::TrueFalse: {
            auto *t = new QCheckBox(QStringLiteral("True"), Picture2);
            t->setObjectName(QStringLiteral("Check1_%1").arg(i));
            t->setGeometry(px(3480), top, px(975), kRowHeight - 3);
            auto *f = new QCheckBox(QStringLiteral("False"), Picture2);
            f->setObjectName(QStringLiteral("Check2_%1").arg(i));
            f->setGeometry(px(4800), top, px(855), kRowHeight - 3);
            t->setChecked(update && r.truth);
            f->setChecked(!(update && r.truth));
            const int row = i - 1;
            connect(t, &QCheckBox::clicked, this, [this, f, row](bool checked) {
                if (!m_rowsLoaded)
                    return;
                f->setChecked(!checked);
                m_logic.clickTruth(row, true, checked);
            });
            connect(f, &QCheckBox::clicked, this, [this, t, row](bool checked) {
                if (!m_rowsLoaded)
                    return;
                t->setChecked(!checked);
                m_logic.clickTruth(row, false, checked);
            });
            Check1.insert(i, t);
            Check2.insert(i, f);
            break;
        }
        case UserDefinedRow::Kind::Box:
            box(txtFields3, "txtFields3", 3000, 3015, r.text, true);
            break;
        }
        box(txtFields6, "txtFields6", 8745, 4455, r.comment, true);
        ++i;
    }
    Picture2->resize(px(13365), px(200) + kRowHeight * int(m_logic.rows().size()) + 8);
    for (QWidget *w : Picture2->findChildren<QWidget *>())
        w->show();
}

void frmUserDefined::collectRows()
{
    for (int i = 1; i <= m_logic.rows().size(); ++i) {
        UserDefinedRow r = m_logic.rows()[i - 1];
        if (auto *e = txtFields3.value(i))
            r.text = e->text();
        if (auto *d = dtpFields.value(i))
            r.date = d->dateTime() == kEmptyDate ? QDateTime() : d->dateTime();
        if (auto *t = Check1.value(i))
            r.truth = t->isChecked();
        if (auto *c = txtFields6.value(i))
            r.comment = c->text();
        m_logic.enterRow(i - 1, r);
    }
    m_logic.setEntryDate(dtpFields1->dateTime());
}

void frmUserDefined::showRows()
{
    // The number check may have rounded or filled a box.
    for (int i = 1; i <= m_logic.rows().size(); ++i)
        if (auto *e = txtFields3.value(i))
            e->setText(m_logic.rows()[i - 1].text);
}

void frmUserDefined::cmdAction_Click(int index)
{
    UserDefinedLogic::Outcome outcome = UserDefinedLogic::Outcome::Stay;
    switch (index) {
    case UserDefinedLogic::kSave:
        if (m_logic.headerMode()) {
            const QVariant v = cmbFieldsGrp->currentData();
            outcome = m_logic.save(cmbFieldsGrp->currentIndex() < 0 || !v.isValid()
                                       ? std::nullopt
                                       : std::optional<long>(long(v.toLongLong())));
            if (outcome == UserDefinedLogic::Outcome::Stay && cmbFieldsGrp->currentIndex() < 0)
                cmbFieldsGrp->setFocus();
        } else {
            collectRows();
            outcome = m_logic.save();
            showRows();
            if (auto *e = txtFields3.value(m_logic.focusRow() + 1))
                e->setFocus();
        }
        break;
    case UserDefinedLogic::kCancel:
        reject();
        return;
    case UserDefinedLogic::kInactive:
        outcome = m_logic.makeInactive();
        break;
    default:
        return;
    }
    if (outcome == UserDefinedLogic::Outcome::Close)
        accept();
}

void frmUserDefined::done(int result)
{
    if (!isMinimized()) {
        const QString app = m_logic.services().programTitle;
        const QRect g = geometry();
        settings::saveSetting(app, kSection, positionKey("Left"),
                              QString::number(g.x() * client::kTwipsPerPixel));
        settings::saveSetting(app, kSection, positionKey("Top"),
                              QString::number(g.y() * client::kTwipsPerPixel));
        settings::saveSetting(app, kSection, positionKey("Width"),
                              QString::number(g.width() * client::kTwipsPerPixel));
        settings::saveSetting(app, kSection, positionKey("Height"),
                              QString::number(g.height() * client::kTwipsPerPixel));
    }
    m_loaded = false;
    QDialog::done(result);
}

void frmUserDefined::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int buttonsTop = height() - kButtonsBelow;
    for (QPushButton *b : cmdAction)
        b->move(b->x(), buttonsTop);
    Picture1->setGeometry(0, kPanelTop, width(), qMax(0, buttonsTop - kPanelTop - 6));
}

namespace {

// Opened by the entity forms with PassSelected (type code), PassSelectedID, PassHdrOrDet,
// PassEditMode and the cells of their rows: GroupName, UserDefinedGroupID, UserDefinedHDRID.
QWidget *openUserDefined(common::ClientContext &context, const OpenRequest &request)
{
    auto *w = new frmUserDefined(context.services(), request.parent);
    const QVariantMap &p = request.pass;
    UserDefinedOpening o;
    o.PassSelected =
        p.value(QStringLiteral("PassSelected"), request.selected.toString()).toString();
    o.PassSelectedID = long(p.value(QStringLiteral("PassSelectedID")).toLongLong());
    o.PassHdrOrDet = p.value(QStringLiteral("PassHdrOrDet")).toString();
    o.PassEditMode = p.value(QStringLiteral("PassEditMode")).toString();
    o.groupName = p.value(QStringLiteral("GroupName")).toString();
    o.groupID = long(p.value(QStringLiteral("UserDefinedGroupID")).toLongLong());
    o.hdrID = long(p.value(QStringLiteral("UserDefinedHDRID")).toLongLong());
    w->logic().open(std::move(o));
    return w;
}

} // namespace

void registerUserDefined(common::ClientContext &context)
{
    context.forms().add(QStringLiteral("frmUserDefined"),
                        [&context](const OpenRequest &r) { return openUserDefined(context, r); });
}

} // namespace quiv::desk::lists
