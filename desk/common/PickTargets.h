#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace quiv::desk::common {

// One value a choice writes into a control of an entry form.
struct PickWrite
{
    enum class Property {
        BoundValue, // the data combo's bound value: it selects the entry with that key
        Tag,        // the control's general-purpose text, which the form's change handler takes up
        Text,
    };
    QString form;    // "frmAgency"
    QString control; // "cmbFields"
    int index = 0;   // index in the control array
    Property property = Property::BoundValue;
    QString value;
};

// Entry forms that take a pick list's choice register a writer while their single instance is
// open; the writer sets the control and runs the form's own change handling. A form that is not
// open, or a writer that refuses the value, leaves the write undone (the choice still ends). The
// client context owns the targets of the run.
class PickTargets
{
public:
    using Writer = std::function<bool(const PickWrite &write)>;

    void set(const QString &form, Writer writer);
    void remove(const QString &form);
    bool has(const QString &form) const;
    bool write(const PickWrite &write) const;

private:
    QHash<QString, Writer> m_writers;
};

// Registers a form's writer in `targets` for as long as the object lives: a member of the form.
// Without targets (a form made with services that have none) nothing is registered.
class PickTarget
{
public:
    PickTarget(QString form, PickTargets::Writer writer, PickTargets *targets);
    ~PickTarget();
    PickTarget(const PickTarget &) = delete;
    PickTarget &operator=(const PickTarget &) = delete;

private:
    QString m_form;
    PickTargets *m_targets;
};

} // namespace quiv::desk::common
