#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "session/Settings.h"

namespace quelvora {

// Where a credential came from, first to last in precedence.
enum class CredentialSource {
    CommandLine,  // --user, --password-file, --role
    Environment,  // ISC_USER, ISC_PASSWORD, ISC_ROLE
    SettingsFile,
    Default,  // Settings' built-in value; for the role, none
};

struct Credential {
    std::string value;
    CredentialSource source = CredentialSource::Default;
};

// The user, password and role a connection sends; an empty role sends none.
struct Credentials {
    Credential userName;
    Credential password;
    Credential role;
};

// Values given by the command line or the environment; nothing where not given.
struct GivenCredentials {
    std::optional<std::string> userName;
    std::optional<std::string> password;
    std::optional<std::string> role;
};

// ISC_USER, ISC_PASSWORD and ISC_ROLE, as Firebird's own tools read them. An
// empty variable counts as not set.
GivenCredentials credentialEnvironment();

// Per item, the first of: the command line, the environment, the settings
// file, the default. The settings file counts as the source when it set the
// key, or when the value is not the built-in default (settings made in code).
Credentials resolveCredentials(const Settings& settings, const GivenCredentials& commandLine,
                               const GivenCredentials& environment);

// A password file that cannot be used. The message names the file, never
// what it holds.
class PasswordFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first line of the file, without its line end (and without a leading
// byte-order mark). Refuses a path that is not a regular readable file, a
// file over kMaxPasswordFileBytes and an empty first line.
std::string readPasswordFile(const std::string& path);
inline constexpr std::uintmax_t kMaxPasswordFileBytes = 4096;

}  // namespace quelvora
