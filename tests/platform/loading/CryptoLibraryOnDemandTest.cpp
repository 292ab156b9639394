// This program is linked as the desktop programs are: libsodium through
// platform/loading/CryptoLibraryOnDemand.cpp, loaded with its first use.
#include "dataserver/PasswordHash.h"
#include "platform/secrets/StoredSecret.h"
#include "platform/settings/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>

using namespace quiv;

namespace {

bool cryptoLibraryLoaded()
{
    void *handle = dlopen("libsodium.so.23", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Taken before main(), whatever the order the cases run in.
const bool g_loadedAtStart = cryptoLibraryLoaded();

} // namespace

TEST(CryptoLibraryOnDemand, LoadsWithTheFirstPasswordAndEveryCallReachesIt)
{
    EXPECT_FALSE(g_loadedAtStart);
    // A sign-in's check and a stored secret may be first at the same time.
    QTemporaryDir dir;
    const QString previous = settings::configRoot();
    settings::setConfigRoot(dir.path());
    QString hash;
    std::thread worker([&hash] { hash = passwordHash(QStringLiteral("s3cret wörd")); });
    const QString stored = secrets::protect(QStringLiteral("smtp pass"));
    worker.join();
    EXPECT_TRUE(cryptoLibraryLoaded());

    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_EQ(matchPassword(hash, QStringLiteral("s3cret wörd")), PasswordMatch::Right);
    EXPECT_EQ(matchPassword(hash, QStringLiteral("s3cret word")), PasswordMatch::Wrong);
    EXPECT_TRUE(secrets::isProtected(stored));
    EXPECT_EQ(secrets::unprotect(stored), QStringLiteral("smtp pass"));
    EXPECT_NE(secrets::protect(QStringLiteral("smtp pass")), stored);
    settings::setConfigRoot(previous);
}
