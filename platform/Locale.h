#pragma once

namespace quelvora::platform {

// The Firebird client on POSIX systems turns a UTF-8 file name into the
// locale's character set before it opens the file (even when told the name is
// UTF-8); in the plain C locale no accented path would open. A program that has
// not chosen a UTF-8 locale gets one for LC_CTYPE, as Qt does for the window.
// On Windows the client converts through the system's own calls: nothing to do.
void ensureUtf8FileNameLocale();

}  // namespace quelvora::platform
