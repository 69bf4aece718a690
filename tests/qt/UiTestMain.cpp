// The window's tests run a real QApplication, on the offscreen platform
// unless told otherwise, with the user's settings and the current folder
// (where "hvq.log" lands) moved into a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <filesystem>
#include <string>

#include "settings/QtGameFolderStore.h"

using namespace harvola;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::filesystem::path sandbox = std::filesystem::temp_directory_path() /
                                          ("harvola-ui-tests-" + std::to_string(QCoreApplication::applicationPid()));
    const std::filesystem::path config = sandbox / "config";
    std::filesystem::create_directories(config);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
    const std::filesystem::path startFolder = std::filesystem::current_path();
    std::filesystem::current_path(sandbox);

    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QString::fromLatin1(harvola::kCompanyKey));
        QApplication::setApplicationName(QStringLiteral("harvola-ui-tests"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config.string()));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::filesystem::current_path(startFolder);
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    return result;
}
