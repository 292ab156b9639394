#include "desk/common/PickTargets.h"

namespace quiv::desk::common {

void PickTargets::set(const QString &form, Writer writer)
{
    m_writers.insert(form, std::move(writer));
}

void PickTargets::remove(const QString &form) { m_writers.remove(form); }

bool PickTargets::has(const QString &form) const { return m_writers.contains(form); }

bool PickTargets::write(const PickWrite &write) const
{
    const auto it = m_writers.constFind(write.form);
    if (it == m_writers.cend() || !*it)
        return false;
    try {
        return (*it)(write);
    } catch (...) {
        // A value the target refuses is skipped; the choice still ends.
        return false;
    }
}

PickTarget::PickTarget(QString form, PickTargets::Writer writer, PickTargets *targets)
    : m_form(std::move(form)), m_targets(targets)
{
    if (m_targets)
        m_targets->set(m_form, std::move(writer));
}

PickTarget::~PickTarget()
{
    if (m_targets)
        m_targets->remove(m_form);
}

} // namespace quiv::desk::common
