#include "settings/QtGameFolderStore.h"

#include <QFile>
#include <QSettings>

namespace harvola {

namespace {

QString Key() { return QString::fromLatin1(kSettingsSection) + '/' + QString::fromLatin1(kGameFolderValue); }


}  // namespace

QtGameFolderStore::QtGameFolderStore(std::string applicationName) : applicationName_(std::move(applicationName)) {}

// The folder is kept as text; paths are bytes, so they go through the file
// name codec both ways.
std::string QtGameFolderStore::Read() const {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kCompanyKey,
                       QString::fromStdString(applicationName_));
    return QFile::encodeName(settings.value(Key(), QString()).toString()).toStdString();
}

void QtGameFolderStore::Write(const std::string& folder) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kCompanyKey,
                       QString::fromStdString(applicationName_));
    settings.setValue(Key(), QFile::decodeName(QByteArray::fromStdString(folder)));
}

}  // namespace harvola
