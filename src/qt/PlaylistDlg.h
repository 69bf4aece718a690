#pragma once
// The main window on Linux: the dialog template's controls as Qt widgets,
// bound to the PlaylistSession, which holds the dialog's behaviour. The
// window forwards each notification to one session call and does for the
// session what only Qt can (DialogWindow): the icon, the folder browser,
// repainting during a build and closing.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "session/DialogWindow.h"
#include "session/PlaylistSession.h"
#include "qt/DesktopServices.h"
#include "qt/DialogUnits.h"
#include "qt/HeldInput.h"
#include "qt/MessageBox.h"
#include "qt/ProgressView.h"

namespace harvola::qt {

class CPlaylistDlg : public QDialog, private DialogWindow {
    Q_OBJECT
public:
    // The desktop opens links, shows the pickers and runs the message boxes;
    // it outlives the dialog.
    explicit CPlaylistDlg(qt::DesktopServices& desktop, QWidget* parent = nullptr);
    ~CPlaylistDlg() override;

    [[nodiscard]] PlaylistSession& Session() { return *session_; }
    // True while an action, above all a build, runs.
    [[nodiscard]] bool IsBuilding() const { return session_->Busy(); }
    // The dialog units the template was laid out in.
    [[nodiscard]] qt::DialogBaseUnits Units() const { return units_; }
    // The progress view while a build converts, else nullptr.
    [[nodiscard]] QProgressDialog* Progress() const { return progress_.Dialog(); }

    // What a drop on the track list and "Randomize tracks" forward; a drop
    // during a build waits its turn with the input held meanwhile.
    void OnDropFiles(const std::vector<std::string>& paths);
    void OnRandomizeTracks() { session_->OnRandomizeTracks(); }
    // The track list's context menu, at a global position: "Remove" for the
    // selected tracks, "Clear list" for all.
    void ShowTrackMenu(const QPoint& where);

    // Enter and "Exit"; Escape and the close box.
    void accept() override { session_->OnOK(); }
    void reject() override { session_->OnCancel(); }

private:
    struct Bindings;

    void CreateControls();
    void LayOut();
    void Bind();
    void Connect();
    template <typename Widget>
    [[nodiscard]] Widget& Control(int id) const;

    void SetBigIcon() override;
    [[nodiscard]] std::optional<std::string> ChooseGameFolder() override;
    void AnswerDuringAction() override;
    void ReleaseHeldInput() override;
    void ShowProgress(const ConversionProgress& progress) override;
    void HideProgress() override;
    void CloseDialog(int result) override;

    qt::DialogBaseUnits units_;
    qt::DesktopServices& desktop_;
    qt::QtMessageBoxes messages_;
    platform::SystemClock clock_;
    std::vector<QWidget*> controls_;  // the template's rows, in order
    std::unique_ptr<Bindings> bindings_;
    std::unique_ptr<PlaylistSession> session_;
    HeldInput heldInput_{*this};
    ProgressView progress_{*this, [this] { session_->OnCancelBuild(); }};
};

}  // namespace harvola::qt
