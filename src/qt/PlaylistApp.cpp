#include "qt/PlaylistApp.h"

#include <QFileInfo>

#include "settings/AppIdentity.h"
#include "qt/AppIcon.h"
#include "qt/PlaylistDlg.h"
#include "qt/QtDesktopServices.h"

namespace harvola::qt {

CPlaylistApp::CPlaylistApp(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QString::fromLatin1(harvola::kCompanyKey));
    // The executable's name names the settings, so a renamed copy keeps its own.
    if (argc > 0) setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    setDesktopFileName(QStringLiteral("harvola"));
    setWindowIcon(qt::HarvolaIcon());
}

int CPlaylistApp::InitInstance() {
    qt::QtDesktopServices desktop;
    CPlaylistDlg dialog(desktop);
    dialog.exec();
    return 0;
}

}  // namespace harvola::qt
