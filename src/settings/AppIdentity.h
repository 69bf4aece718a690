#pragma once

namespace harvola {

// Names under which the remembered game folder is kept, the same for every
// front end and platform: company / application / "Settings" / "PathZAQ".

// The company level of the settings path, in the form of a domain name.
inline constexpr const char* kCompanyKey = "harvola.dev";
// The window's executable name, which names its settings; harvola-build reads
// the same settings under it.
inline constexpr const char* kWindowApplicationName = "harvola";
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kGameFolderValue = "PathZAQ";

}  // namespace harvola
