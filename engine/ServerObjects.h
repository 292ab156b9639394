#pragma once

#include "engine/Call.h"
#include "engine/ServedObject.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace quiv::engine {

// A class's members by name: each reads its arguments from the call, runs the member on the
// object and gives back the out arguments.
template<typename Class>
using Members = QHash<QString, std::function<void(Call &, Class &)>>;

// A Server over one object of `Class` and its member table.
template<typename Class>
class ServerOf : public Server
{
public:
    explicit ServerOf(const Members<Class> &members) : m_members(members) {}

    bool invoke(const QString &member, Call &call) override
    {
        const auto it = m_members.constFind(member);
        if (it == m_members.constEnd())
            return false;
        (*it)(call, m_object);
        return true;
    }

protected:
    const Members<Class> &m_members;
    Class m_object;
};

// A Server whose object runs its statements on a connection of its own, which a call in
// progress may be cancelled on.
template<typename Class>
class ConnectedServerOf : public ServerOf<Class>
{
public:
    using ServerOf<Class>::ServerOf;

    std::function<void()> canceller() override
    {
        return this->m_object.isOpen() ? this->m_object.connection().canceller()
                                       : std::function<void()>();
    }
};

// The PutRst member of the classes that write recordsets: the statement, the fields and their
// count, the edit mode, the key fields and their count, and the key values by reference.
template<typename Class>
std::function<void(Call &, Class &)> putRstMember()
{
    return [](Call &c, Class &object) {
        QList<Variant> keys = c.variants(6);
        c.outVariant(object.PutRst(c.text(0), c.fields(1), c.lng(2), c.text(3), c.texts(4),
                                   c.lng(5), &keys));
        c.outVariants(keys);
    };
}

// The Set_SysID member of the served classes: the system id, given back by reference.
template<typename Class>
std::function<void(Call &, Class &)> setSysIDMember()
{
    return [](Call &c, Class &object) {
        object.Set_SysID(c.lng(0));
        c.outLong(c.lng(0));
    };
}

// The three served classes; each object keeps its whole state to itself.
std::unique_ptr<Server> makeDataServer();
std::unique_ptr<Server> makeReportServer();
std::unique_ptr<Server> makeSysServer();

// The members each class implements, to be held against its interface's XML.
QStringList dataServerMembers();
QStringList reportServerMembers();
QStringList sysServerMembers();

// The password values of connection strings, for keeping them out of error messages.
QStringList passwordsOf(const QStringList &connectionStrings);

} // namespace quiv::engine
