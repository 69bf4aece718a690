#pragma once
// The application object: names the settings, runs the dialog modally and
// ends the program when it closes.
#include <QApplication>

namespace harvola::qt {

class CPlaylistApp : public QApplication {
public:
    CPlaylistApp(int& argc, char** argv);

    // Runs the main dialog; returns the process exit code once it closes.
    [[nodiscard]] int InitInstance();
};

}  // namespace harvola::qt
