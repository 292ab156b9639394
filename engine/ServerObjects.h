#pragma once

#include "engine/ServedObject.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace quiv::engine {

class Call;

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
