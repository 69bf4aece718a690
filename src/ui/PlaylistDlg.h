#pragma once
// The main window: every control of the playlist dialog over the engine's
// PlaylistSession, which holds the settings, the track list and the log.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "session/PlaylistSession.h"
#include "session/WindowTexts.h"
#include "platform/Clock.h"
#include "ui/DesktopServices.h"
#include "ui/DialogUnits.h"
#include "ui/MessageBox.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace harvola::qt {

class CLinkStatic;
class TrackListBox;
class WrappingCheckBox;

class CPlaylistDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = window_texts::kCaption;
    static constexpr const char* kBrowseTitle = window_texts::kBrowseTitle;
    static constexpr const char* kWebTarget = window_texts::kWebTarget;
    static constexpr const char* kWebCaption = window_texts::kWebCaption;
    static constexpr const char* kMailTarget = window_texts::kMailTarget;
    static constexpr const char* kMailCaption = window_texts::kMailCaption;
    static constexpr int kPauseAfterTrackMs = window_texts::kPauseAfterTrackMs;

    // The desktop opens links, shows the pickers and runs the message boxes;
    // it outlives the dialog.
    explicit CPlaylistDlg(qt::DesktopServices& desktop, QWidget* parent = nullptr);
    ~CPlaylistDlg() override;

    PlaylistSession& Session() { return *session_; }
    void LogLine(const std::string& text, bool debugOnly) { session_->LogLine(text, debugOnly); }
    // True while OnStart runs the build.
    bool IsBuilding() const { return building_; }

    void OnStart();
    void OnChangeGameFolder();
    void OnBrowse();
    void OnDropFiles(const std::vector<std::string>& paths);
    void OnOptionChanged();
    void OnResetPlaylist();
    void OnRandomizeTracks();

    // "Exit" and Enter: closes only when the transfer from the controls succeeds.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Bindings;

    void CreateControls();
    void OnInitDialog();
    template <typename Widget>
    Widget* Place(Widget* widget, int x, int y, int width, int height);
    void LayOut();
    void AfterTrack();
    // Runs one handler's work; a failed file operation ends it with an error box.
    template <typename Work>
    void RunHandler(Work&& work);

    struct Placement {
        QWidget* widget;
        int x, y, width, height;  // dialog units
    };
    std::vector<Placement> placements_;
    qt::DialogBaseUnits units_;
    qt::DesktopServices& desktop_;
    qt::QtMessageBoxes messages_;
    platform::SystemClock clock_;

    // The controls; those bound to the session first, in binding order.
    QComboBox* m_comboType = nullptr;                     // 1006
    QLineEdit* m_editGameFolder = nullptr;                // 1003
    qt::TrackListBox* m_listTracks = nullptr;             // 1002
    qt::WrappingCheckBox* m_checkAllowVbr = nullptr;      // 1008
    qt::WrappingCheckBox* m_checkUseFileNames = nullptr;  // 1009
    CLinkStatic* m_linkWeb = nullptr;                     // 1010
    CLinkStatic* m_linkMail = nullptr;                    // 1011
    QLineEdit* m_editMaxSize = nullptr;                   // 1012
    qt::WrappingCheckBox* m_checkSaveLog = nullptr;       // 1016
    qt::WrappingCheckBox* m_checkDebug = nullptr;         // 1014
    QListWidget* m_listStatus = nullptr;                  // 1017
    QPushButton* m_buttonStart = nullptr;                 // 1000
    QPushButton* m_buttonBrowse = nullptr;                // 1004
    QPushButton* m_buttonReset = nullptr;                 // 1018
    QPushButton* m_buttonRandomize = nullptr;             // 1019
    QPushButton* m_buttonExit = nullptr;                  // 1

    std::unique_ptr<Bindings> bindings_;
    std::unique_ptr<PlaylistSession> session_;
    bool building_ = false;
};

}  // namespace harvola::qt
