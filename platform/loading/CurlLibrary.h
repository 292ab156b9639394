#pragma once

#include "platform/loading/LoadedLibrary.h"

#include <curl/curl.h>

namespace quiv {

// The system's libcurl, loaded at its first use (an e-mail sent, the version check's fetch)
// rather than with the program: it brings a score of libraries of its own (TLS, SSH, IDN, LDAP,
// ...) that every start of the program would otherwise load and link before its first window.
struct Curl
{
    CURL *(*easyInit)() = nullptr;
    void (*easyCleanup)(CURL *) = nullptr;
    CURLcode (*easySetopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL *) = nullptr;
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...) = nullptr;
    const char *(*easyStrerror)(CURLcode) = nullptr;
    curl_slist *(*slistAppend)(curl_slist *, const char *) = nullptr;
    void (*slistFreeAll)(curl_slist *) = nullptr;
};

// Loaded and initialised once, by whichever thread comes first; nullptr when the system has no
// usable libcurl.
inline const Curl *curlLibrary()
{
    static const Curl *const curl = []() -> const Curl * {
        static LoadedLibrary library(QStringLiteral("curl"), 4);
        if (!library.load())
            return nullptr;
        static Curl c;
        CURLcode (*globalInit)(long) = nullptr;
        library.bind(globalInit, "curl_global_init");
        library.bind(c.easyInit, "curl_easy_init");
        library.bind(c.easyCleanup, "curl_easy_cleanup");
        library.bind(c.easySetopt, "curl_easy_setopt");
        library.bind(c.easyPerform, "curl_easy_perform");
        library.bind(c.easyGetinfo, "curl_easy_getinfo");
        library.bind(c.easyStrerror, "curl_easy_strerror");
        library.bind(c.slistAppend, "curl_slist_append");
        library.bind(c.slistFreeAll, "curl_slist_free_all");
        if (!library.complete())
            return nullptr;
        globalInit(CURL_GLOBAL_DEFAULT);
        return &c;
    }();
    return curl;
}

} // namespace quiv
