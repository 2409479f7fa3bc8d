/*
 * Sets a UTF-8 LC_CTYPE once per process, and only when the current character set is not UTF-8.
 */
#include "platform/Locale.h"

#ifndef _WIN32
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <mutex>
#endif

namespace quelvora::platform {

void ensureUtf8FileNameLocale() {
#ifndef _WIN32
    static std::once_flag once;
    std::call_once(once, [] {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
            // The environment's locale is tried first; C.UTF-8 is the fallback when that one is
            // not UTF-8 either.
            if (!std::setlocale(LC_CTYPE, "")) std::setlocale(LC_CTYPE, "C");
            codeset = nl_langinfo(CODESET);
            if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
        }
    });
#endif
}

}  // namespace quelvora::platform
