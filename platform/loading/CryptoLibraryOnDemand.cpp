// libsodium, loaded when a password is first hashed or checked, or a stored secret first sealed
// or opened, instead of when the program starts: the sign-in window needs none of it. The
// programs link this file in place of libsodium: every libsodium function they call is defined
// here and goes to the real one, which the first call loads.
//
// A function the programs call that is missing here makes the linker take libsodium as before;
// the desk_start_libraries and console_start_libraries tests report that.

#include "platform/loading/LoadedLibrary.h"

#include <sodium.h>

// Every libsodium function the programs call but sodium_init: its result, name, parameters and
// arguments.
#define QUIV_CRYPTO_FUNCTIONS(X)                                                                   \
    X(void, sodium_memzero, (void *const pnt, const size_t len), (pnt, len))                       \
    X(void, randombytes_buf, (void *const buf, const size_t size), (buf, size))                    \
    X(int, crypto_pwhash_str_alg,                                                                  \
      (char out[crypto_pwhash_STRBYTES], const char *const passwd, unsigned long long passwdlen,   \
       unsigned long long opslimit, size_t memlimit, int alg),                                     \
      (out, passwd, passwdlen, opslimit, memlimit, alg))                                           \
    X(int, crypto_pwhash_str_verify,                                                               \
      (const char str[crypto_pwhash_STRBYTES], const char *const passwd,                           \
       unsigned long long passwdlen),                                                              \
      (str, passwd, passwdlen))                                                                    \
    X(int, crypto_pwhash_str_needs_rehash,                                                         \
      (const char str[crypto_pwhash_STRBYTES], unsigned long long opslimit, size_t memlimit),      \
      (str, opslimit, memlimit))                                                                   \
    X(int, crypto_pwhash,                                                                          \
      (unsigned char *const out, unsigned long long outlen, const char *const passwd,              \
       unsigned long long passwdlen, const unsigned char *const salt, unsigned long long opslimit, \
       size_t memlimit, int alg),                                                                  \
      (out, outlen, passwd, passwdlen, salt, opslimit, memlimit, alg))                             \
    X(int, sodium_base642bin,                                                                      \
      (unsigned char *const bin, const size_t bin_maxlen, const char *const b64,                   \
       const size_t b64_len, const char *const ignore, size_t *const bin_len,                      \
       const char **const b64_end, const int variant),                                             \
      (bin, bin_maxlen, b64, b64_len, ignore, bin_len, b64_end, variant))                          \
    X(char *, sodium_bin2base64,                                                                   \
      (char *const b64, const size_t b64_maxlen, const unsigned char *const bin,                   \
       const size_t bin_len, const int variant),                                                   \
      (b64, b64_maxlen, bin, bin_len, variant))                                                    \
    X(int, crypto_secretbox_easy,                                                                  \
      (unsigned char *c, const unsigned char *m, unsigned long long mlen, const unsigned char *n,  \
       const unsigned char *k),                                                                    \
      (c, m, mlen, n, k))                                                                          \
    X(int, crypto_secretbox_open_easy,                                                             \
      (unsigned char *m, const unsigned char *c, unsigned long long clen, const unsigned char *n,  \
       const unsigned char *k),                                                                    \
      (m, c, clen, n, k))

namespace {

struct Functions
{
    decltype(&::sodium_init) sodium_init = nullptr;
#define QUIV_MEMBER(result, name, parameters, arguments) decltype(&::name) name = nullptr;
    QUIV_CRYPTO_FUNCTIONS(QUIV_MEMBER)
#undef QUIV_MEMBER
};

// Loaded and bound once, by whichever thread calls first; null when the system's libsodium
// cannot be loaded whole.
const Functions *loaded()
{
    static const Functions *const functions = quiv::loadFunctions<Functions>(
        QStringLiteral("sodium"), 23, [](quiv::LoadedLibrary &library, Functions &f) {
            library.bind(f.sodium_init, "sodium_init");
#define QUIV_BIND(result, name, parameters, arguments) library.bind(f.name, #name);
            QUIV_CRYPTO_FUNCTIONS(QUIV_BIND)
#undef QUIV_BIND
        });
    return functions;
}

// Every caller starts the library with sodium_init() first and stops at its failure, so a
// library that is not there ends the program here only if that rule is broken; as the loader
// reports a library it cannot find at a program's start, and with its status.
const Functions &functions()
{
    const Functions *f = loaded();
    if (!f)
        quiv::endWithoutLibrary("the encryption library libsodium.so.23");
    return *f;
}

} // namespace

extern "C" {
// A library that cannot be loaded is a library that could not be started: the callers' own
// message follows.
int sodium_init(void)
{
    const Functions *f = loaded();
    return f ? f->sodium_init() : -1;
}

#define QUIV_FORWARD(result, name, parameters, arguments)                                          \
    result name parameters { return functions().name arguments; }
QUIV_CRYPTO_FUNCTIONS(QUIV_FORWARD)
#undef QUIV_FORWARD
}
