/*
 * Builds the window from the template table and ties it to the session. The constructor creates
 * the widgets, lays them out, wraps them in adapters for a new session and connects the signals
 * last, so that no handler can run while session_ is still null. From then on signals become
 * session calls, and the session calls back through the DialogWindow overrides. controls_ runs
 * parallel to kControls, index for index, and lookups by id depend on that.
 */
#include "qt/PlaylistDlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

#include "settings/QtGameFolderStore.h"
#include "qt/AppIcon.h"
#include "qt/ControlAdapters.h"
#include "qt/LinkStatic.h"
#include "qt/PathDialog.h"
#include "qt/TemplateWidgets.h"
#include "qt/Widgets.h"

namespace harvola::qt {

using dialog_template::kControls;

using QtControls = BoundControls<qt::ComboSelection, qt::LineEditText, qt::ListLines, qt::ButtonCheck,
                                 qt::NumberEditText, qt::LinkTarget>;

// Member order matters: controls is made from widgets, so widgets has to be declared first. Bind()
// supplies only widgets and the other members use their initialisers here. The store is named
// after the application, so that name must be set before a dialog is constructed.
struct CPlaylistDlg::Bindings {
    QtControls widgets;
    DialogControls controls = widgets.Bind();
    harvola::QtGameFolderStore gameFolderStore{QCoreApplication::applicationName().toStdString()};
};

CPlaylistDlg::CPlaylistDlg(qt::DesktopServices& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop), messages_(desktop, this) {
    setWindowTitle(QString::fromUtf8(dialog_template::kCaption));
    // CustomizeWindowHint drops the default title bar hints, so just those listed are asked for: a
    // title, a system menu and a close box, but no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    CreateControls();
    LayOut();
    Bind();
    Connect();
    // A true result leaves the focus to the window, which gives it to the first template row that
    // can be reached with Tab; rows such as plain labels are passed over.
    if (session_->OnInitDialog()) {
        auto first = std::find_if(controls_.begin(), controls_.end(),
                                  [](QWidget* control) { return control->focusPolicy() & Qt::TabFocus; });
        if (first != controls_.end()) (*first)->setFocus(Qt::OtherFocusReason);
    }
}

// Defined here because unique_ptr needs the complete Bindings to delete it. Members go in reverse
// order of declaration, so the session is destroyed before the bindings it was given.
CPlaylistDlg::~CPlaylistDlg() = default;

void CPlaylistDlg::CreateControls() {
    // Template order: the focus chain, and so the tab order, follows it.
    for (int index = 0; index < static_cast<int>(std::size(kControls)); ++index) {
        // The dialog is the parent and deletes the widgets; controls_ only points at them.
        controls_.push_back(qt::MakeTemplateWidget(index, desktop_, this));
    }
}

void CPlaylistDlg::LayOut() {
    // The template was drawn for a narrower font than most today: from
    // Windows' measure of the font, widen the unit until every text fits.
    units_ = qt::BaseUnitsOf(font());
    // Each pass places every widget and then measures the texts. If the font starts at cx 7 and
    // everything first fits at 9, the third pass breaks out before the increment, and units_ keeps
    // the 9 the widgets were placed with. Only the width unit grows, and the limit of eight passes
    // keeps a text that never fits from looping forever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        for (size_t index = 0; index < controls_.size(); ++index) {
            const QRect place = qt::TemplateRect(kControls[index]);
            controls_[index]->setGeometry(
                qt::MapDialogRect(place.x(), place.y(), place.width(), place.height(), units_));
        }
        if (std::all_of(controls_.begin(), controls_.end(), [](QWidget* control) { return qt::TextFits(*control); })) {
            break;
        }
        ++units_.cx;
    }
    setFixedSize(qt::MapDialogRect(0, 0, dialog_template::kWidth, dialog_template::kHeight, units_).size());
}

// Finds the row with this id and returns the widget at the same index. A widget of another class
// is passed over, so asking for the wrong type ends in the same logic_error as an unknown id.
template <typename Widget>
Widget& CPlaylistDlg::Control(int id) const {
    for (size_t index = 0; index < controls_.size(); ++index) {
        if (kControls[index].id != id) continue;
        if (auto* widget = qobject_cast<Widget*>(controls_[index])) return *widget;
    }
    throw std::logic_error("the dialog template has no such control: " + std::to_string(id));
}

void CPlaylistDlg::Bind() {
    // Binding the links sets them up, as the first transfer does.
    Control<CLinkStatic>(IDC_LINK_WEB).PreSubclassWindow();
    // The links must be set up before the session is made below, as it gets them through their
    // adapters.
    Control<CLinkStatic>(IDC_LINK_MAIL).PreSubclassWindow();
    // The arguments go by position and several share a type: swapping two ButtonCheck entries or
    // the two LinkTarget entries would still compile, and would bind the wrong control.
    bindings_.reset(new Bindings{QtControls{
        qt::ComboSelection(Control<QComboBox>(IDC_PLAYLIST_TYPE)),
        qt::LineEditText(Control<QLineEdit>(IDC_GAME_FOLDER)),
        qt::ListLines(Control<qt::TrackListBox>(IDC_TRACK_LIST)),
        qt::ButtonCheck(Control<QAbstractButton>(IDC_ALLOW_VBR)),
        qt::ButtonCheck(Control<QAbstractButton>(IDC_USE_FILE_NAMES)),
        qt::LinkTarget(Control<CLinkStatic>(IDC_LINK_WEB)),
        qt::LinkTarget(Control<CLinkStatic>(IDC_LINK_MAIL)),
        qt::NumberEditText(Control<QLineEdit>(IDC_MAX_SIZE)),
        qt::ButtonCheck(Control<QAbstractButton>(IDC_SAVE_LOG)),
        qt::ButtonCheck(Control<QAbstractButton>(IDC_DEBUG)),
        qt::ListLines(Control<QListWidget>(IDC_STATUS_LIST)),
        qt::ButtonCheck(Control<QAbstractButton>(IDC_CONVERT)),
        qt::ButtonCheck(Control<QAbstractButton>(IDC_EVEN_LOUDNESS))}});
    // DialogWindow is a private base, so the conversion has to happen inside this class;
    // make_unique could not do it from *this.
    DialogWindow& window = *this;
    session_ = std::make_unique<PlaylistSession>(bindings_->controls, window, messages_, clock_,
                                                 bindings_->gameFolderStore);
}

void CPlaylistDlg::Connect() {
    // Uses clicked rather than toggled: a check box set from code emits no clicked, so the session
    // hears only of real clicks. With this as the context, the connections end with the dialog.
    auto onClick = [this](int id, auto handler) {
        connect(&Control<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_START, [this] { session_->OnStart(); });
    onClick(IDC_BROWSE, [this] { session_->OnBrowse(); });
    onClick(IDC_RESET_PLAYLIST, [this] { session_->OnResetPlaylist(); });
    onClick(IDC_RANDOMIZE, [this] { session_->OnRandomizeTracks(); });
    onClick(IDOK, [this] { session_->OnOK(); });
    for (int box : {IDC_ALLOW_VBR, IDC_USE_FILE_NAMES, IDC_DEBUG, IDC_SAVE_LOG, IDC_CONVERT, IDC_EVEN_LOUDNESS}) {
        onClick(box, [this] { session_->OnOptionChanged(); });
    }
    // textChanged also fires for text set from code, not just for typing, so these handlers can
    // run while the session itself fills an edit.
    connect(&Control<QLineEdit>(IDC_MAX_SIZE), &QLineEdit::textChanged, this, [this] { session_->OnOptionChanged(); });
    connect(&Control<QLineEdit>(IDC_GAME_FOLDER), &QLineEdit::textChanged, this,
            [this] { session_->OnChangeGameFolder(); });
    connect(&Control<qt::TrackListBox>(IDC_TRACK_LIST), &qt::TrackListBox::filesDropped, this,
            [this](const QStringList& dropped) {
                std::vector<std::string> paths;
                paths.reserve(static_cast<size_t>(dropped.size()));
                // Paths are bytes: the file name codec gives back exactly those on disk.
                for (const QString& path : dropped) paths.push_back(QFile::encodeName(path).toStdString());
                // Goes through the window's own method and not straight to the session, so that a
                // drop during a build is queued.
                OnDropFiles(paths);
            });
    auto& tracks = Control<qt::TrackListBox>(IDC_TRACK_LIST);
    connect(&tracks, &qt::TrackListBox::removeRequested, this, [this] { session_->OnRemoveTracks(); });
    connect(&tracks, &qt::TrackListBox::menuRequested, this, &CPlaylistDlg::ShowTrackMenu);
}

void CPlaylistDlg::ShowTrackMenu(const QPoint& where) {
    auto& tracks = Control<qt::TrackListBox>(IDC_TRACK_LIST);
    QMenu menu(this);
    QAction* remove = menu.addAction(QString::fromLatin1(window_texts::kRemoveTracks));
    // An empty list has no selection either, so both entries are then disabled; with lines but
    // none selected, only the second can be chosen.
    remove->setEnabled(!tracks.selectedItems().isEmpty());
    QAction* clear = menu.addAction(QString::fromLatin1(window_texts::kClearTrackList));
    clear->setEnabled(tracks.count() > 0);
    // exec waits in its own event loop and returns nullptr when the menu is dismissed, which
    // matches neither entry.
    QAction* chosen = menu.exec(where);
    if (chosen == remove) session_->OnRemoveTracks();
    if (chosen == clear) session_->OnClearTrackList();
}

void CPlaylistDlg::SetBigIcon() { setWindowIcon(qt::HarvolaIcon()); }

std::optional<std::string> CPlaylistDlg::ChooseGameFolder() {
    CPathDialog dialog(desktop_);
    const int result = dialog.BrowseForFolder(QString::fromLatin1(window_texts::kBrowseTitle), QString(), this);
    if (result != CPathDialog::kOk) return std::nullopt;
    // The folder is given as bytes in the file name codec, the same form dropped paths have.
    return QFile::encodeName(dialog.GetPath()).toStdString();
}

void CPlaylistDlg::OnDropFiles(const std::vector<std::string>& paths) {
    if (heldInput_.Holding()) {
        // The paths are copied into the queued call, because the caller's vector may be gone when
        // it runs.
        heldInput_.Add([this, paths] { session_->OnDropFiles(paths); });
    } else {
        session_->OnDropFiles(paths);
    }
}

void CPlaylistDlg::AnswerDuringAction() {
    // Paints, timers, the progress view and drops run; the window's clicks
    // and keys wait in heldInput_.
    heldInput_.Hold();
    // Input must be held before this line: a click handled here could otherwise start a second
    // action inside the running one. The hold outlasts this method and ends in ReleaseHeldInput.
    QCoreApplication::processEvents();
    // repaint draws at once, without waiting for a later round of events.
    repaint();
}

void CPlaylistDlg::ReleaseHeldInput() { heldInput_.Release(); }

void CPlaylistDlg::ShowProgress(const ConversionProgress& progress) { progress_.Show(progress); }

void CPlaylistDlg::HideProgress() { progress_.Hide(); }

// Calls done directly because accept and reject are overridden to ask the session; closing through
// them would lead back there instead. IDOK closes as Accepted, other results as Rejected.
void CPlaylistDlg::CloseDialog(int result) { QDialog::done(result == IDOK ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace harvola::qt
