/*
 * Works out the user, password and role for a connection, and reads a password file.
 * resolveCredentials sends each item through resolve, which takes the first value present: command
 * line, then environment, then settings file, then default. credentialEnvironment supplies the
 * environment values. readPasswordFile keeps only the first line of a file whose size is capped.
 */
#include "session/Credentials.h"

#include <algorithm>
#include <string_view>

#include "platform/Paths.h"
#include "platform/WholeFile.h"

namespace quelvora {

namespace {

// An empty variable becomes nullopt, so an empty ISC_PASSWORD leaves the settings file or default
// in force.
std::optional<std::string> environmentValue(const char* name) {
    std::string value = platform::environmentValue(name);
    if (value.empty()) return std::nullopt;
    return value;
}

bool fileSetKey(const Settings& settings, std::string_view key) {
    return std::find(settings.givenKeys.begin(), settings.givenKeys.end(), key) != settings.givenKeys.end();
}

Credential resolve(const std::optional<std::string>& commandLine,
                   const std::optional<std::string>& environment, const std::string& setting,
                   const std::string& builtIn, bool fileSetIt) {
    if (commandLine) return {*commandLine, CredentialSource::CommandLine};
    if (environment) return {*environment, CredentialSource::Environment};
    // The file counts when it set the key, even to the default value. It also counts when the
    // value differs from the built-in one: user "x" against built-in "y", with the key not given,
    // gives SettingsFile.
    if (fileSetIt || setting != builtIn) return {setting, CredentialSource::SettingsFile};
    return {setting, CredentialSource::Default};
}

}  // namespace

GivenCredentials credentialEnvironment() {
    return {environmentValue("ISC_USER"), environmentValue("ISC_PASSWORD"), environmentValue("ISC_ROLE")};
}

Credentials resolveCredentials(const Settings& settings, const GivenCredentials& commandLine,
                               const GivenCredentials& environment) {
    // A default-constructed Settings gives the built-in values to compare against.
    const Settings builtIn;
    Credentials c;
    c.userName = resolve(commandLine.userName, environment.userName, settings.userName, builtIn.userName,
                         fileSetKey(settings, "user_name"));
    c.password = resolve(commandLine.password, environment.password, settings.password, builtIn.password,
                         fileSetKey(settings, "password"));
    // The settings file has no role.
    c.role = resolve(commandLine.role, environment.role, std::string(), std::string(), false);
    return c;
}

std::string readPasswordFile(const std::string& path) {
    const platform::WholeFile file = platform::readWholeFile(path, kMaxPasswordFileBytes);
    const std::string what = "o arquivo de senha " + path;
    using Outcome = platform::WholeFile::Outcome;
    // Every outcome except Read throws, and the message names only the path.
    switch (file.outcome) {
        case Outcome::Read:
            break;
        case Outcome::NotFound:
            throw PasswordFileError("arquivo de senha não encontrado: " + path);
        case Outcome::Folder:
            throw PasswordFileError(what + " é uma pasta");
        case Outcome::NotRegular:
            throw PasswordFileError(what +
                                    " não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)");
        case Outcome::TooLarge:
            throw PasswordFileError(what + " tem " + std::to_string(file.size) +
                                    " bytes, mais que o limite de " + std::to_string(kMaxPasswordFileBytes) +
                                    " bytes");
        case Outcome::OpenFailed:
        case Outcome::ReadFailed:
            throw PasswordFileError("não foi possível ler " + what + ": " + file.error);
    }
    std::string_view text = file.data;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // With no newline, find gives npos and substr keeps the whole text.
    std::string_view line = text.substr(0, text.find('\n'));
    // A file written on Windows ends its line with CR LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // An empty file, or one that starts with a line end, is refused here.
    if (line.empty()) throw PasswordFileError(what + " não tem senha na primeira linha");
    return std::string(line);
}

}  // namespace quelvora
