#pragma once

namespace quelvora::platform {

// Where the packages install the user guide (docs/guia.md of the sources):
// the Debian package in its documentation folder, the Windows installer
// beside the programs.
#ifdef _WIN32
inline constexpr const char* kUserGuide = "guia.md, na pasta do programa";
#else
inline constexpr const char* kUserGuide = "/usr/share/doc/quelvora/guia.md";
#endif

}  // namespace quelvora::platform
