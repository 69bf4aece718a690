#pragma once
// The one remembered value: the game folder, in the user's settings
// (the per-user registry on Windows, the configuration folder on Linux).
#include <QString>

namespace harvola {

// The company level of the settings path, in the form of a domain name.
inline constexpr const char* kCompanyKey = "harvola.dev";
// The window's executable name, which names its settings; harvola-build reads
// the same settings under it.
inline constexpr const char* kWindowApplicationName = "harvola";

class GameFolderSetting {
public:
    explicit GameFolderSetting(QString applicationName = kWindowApplicationName);

    // Empty when nothing is stored.
    QString Read() const;
    void Write(const QString& folder) const;

private:
    QString applicationName_;
};

}  // namespace harvola
