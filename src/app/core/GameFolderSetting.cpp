/*
 * Keeps one folder path in per-user settings, opened afresh by each call under the company and
 * application names, so objects with different names do not share a value.
 */
#include "app/core/GameFolderSetting.h"

#include <QSettings>

namespace harvola {

namespace {
const char* kKey = "Settings/PathZAQ";
}

GameFolderSetting::GameFolderSetting(QString applicationName) : applicationName_(std::move(applicationName)) {}

QString GameFolderSetting::Read() const {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kCompanyKey, applicationName_);
    return settings.value(kKey, QString()).toString();
}

void GameFolderSetting::Write(const QString& folder) const {
    // QSettings writes pending changes when destroyed.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kCompanyKey, applicationName_);
    settings.setValue(kKey, folder);
}

}  // namespace harvola
