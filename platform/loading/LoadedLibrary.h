#pragma once

#include <QLibrary>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace quiv {

// A library of the system that a program loads when it first needs it rather than links, so that
// a start does not load and link it, and the libraries it brings along, for work the session may
// never do. `bind` points one of the caller's function pointers at the library's function of that
// name; `complete` says whether every function bound so far was found.
class LoadedLibrary
{
public:
    LoadedLibrary(const QString &name, int majorVersion) : m_library(name, majorVersion)
    {
        // The library and the ones it brings along find their own functions before the
        // program's: the loader otherwise looks each of their references up through every
        // library the toolkit loaded first, most of the work of loading the database client.
        // Sound while the programs carry no copies of a system library's variables (checked
        // by scripts/copy-relocations.sh); the address sanitizer refuses such a load.
#ifndef __SANITIZE_ADDRESS__
        m_library.setLoadHints(QLibrary::DeepBindHint);
#endif
    }

    bool load() { return m_library.load(); }

    template<typename Function>
    void bind(Function &f, const char *name)
    {
        static_assert(std::is_function_v<std::remove_pointer_t<Function>>);
        f = reinterpret_cast<Function>(m_library.resolve(name));
        m_complete = m_complete && f;
    }

    bool complete() const { return m_complete; }

private:
    QLibrary m_library;
    bool m_complete = true;
};

// The function pointers `Functions` of a library loaded whole, which `bind` points at the
// library's functions of their names; null when the library or one of its functions is missing.
// The library stays loaded for the rest of the program. Each `Functions` is loaded by its one
// caller's static, once.
template<typename Functions, typename Bind>
const Functions *loadFunctions(const QString &name, int majorVersion, Bind bind)
{
    static LoadedLibrary library(name, majorVersion);
    if (!library.load())
        return nullptr;
    static Functions f;
    bind(library, f);
    return library.complete() ? &f : nullptr;
}

// Ends the program when a library it loads at its first use cannot be loaded whole, as the
// loader ends a program whose library it cannot find at its start, and with its status.
// `library` names it for the message: "the database client library libpq.so.5".
[[noreturn]] inline void endWithoutLibrary(const char *library)
{
    std::fprintf(stderr, "quiv: cannot load %s (or a function of it)\n", library);
    std::fflush(stderr);
    std::_Exit(127);
}

} // namespace quiv
