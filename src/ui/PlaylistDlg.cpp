#include "ui/PlaylistDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "settings/QtGameFolderStore.h"
#include "platform/FileError.h"
#include "ui/AppIcon.h"
#include "ui/ControlAdapters.h"
#include "ui/LinkStatic.h"
#include "ui/PathDialog.h"
#include "ui/Widgets.h"

namespace harvola::qt {

using QtControls =
    BoundControls<qt::ComboSelection, qt::LineEditText, qt::ListLines, qt::ButtonCheck, qt::NumberEditText>;

// The member order counts: controls is made from widgets, so widgets has to be initialised first.
// The store takes the application name, which must therefore be set before the dialog is created.
struct CPlaylistDlg::Bindings {
    QtControls widgets;
    DialogControls controls = widgets.Bind();
    harvola::QtGameFolderStore gameFolderStore{QCoreApplication::applicationName().toStdString()};
};

namespace {

void Name(QWidget* widget, const char* objectName, const QString& accessibleName) {
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
}

QLabel* MakeStatic(QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QGroupBox* MakeGroup(QWidget* parent, const char* objectName, const QString& title) {
    auto* group = new qt::GroupFrame(title, parent);
    group->setObjectName(QString::fromLatin1(objectName));
    // A frame only: clicks go to the controls drawn inside it.
    group->setAttribute(Qt::WA_TransparentForMouseEvents);
    return group;
}

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
    }
}

}  // namespace

CPlaylistDlg::CPlaylistDlg(qt::DesktopServices& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop), messages_(desktop, this) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    CreateControls();
    LayOut();
    bindings_.reset(new Bindings{QtControls{
        qt::ComboSelection(*m_comboType), qt::LineEditText(*m_editGameFolder), qt::ListLines(*m_listTracks),
        qt::ButtonCheck(*m_checkAllowVbr), qt::ButtonCheck(*m_checkUseFileNames), qt::NumberEditText(*m_editMaxSize),
        qt::ButtonCheck(*m_checkSaveLog), qt::ButtonCheck(*m_checkDebug), qt::ListLines(*m_listStatus)}});
    session_ = std::make_unique<PlaylistSession>(bindings_->controls, messages_, clock_, bindings_->gameFolderStore);
    session_->SetAfterTrack([this](size_t, size_t) { AfterTrack(); });

    connect(m_buttonStart, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(m_editGameFolder, &QLineEdit::textChanged, this, [this] { OnChangeGameFolder(); });
    connect(m_buttonBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_listTracks, &qt::TrackListBox::filesDropped, this, [this](const QStringList& dropped) {
        std::vector<std::string> paths;
        paths.reserve(static_cast<size_t>(dropped.size()));
        // Paths are bytes: the file name codec gives back exactly those on disk.
        for (const QString& path : dropped) paths.push_back(QFile::encodeName(path).toStdString());
        OnDropFiles(paths);
    });
    const std::initializer_list<QAbstractButton*> optionBoxes = {m_checkAllowVbr, m_checkUseFileNames, m_checkDebug,
                                                                 m_checkSaveLog};
    for (QAbstractButton* box : optionBoxes) {
        connect(box, &QAbstractButton::clicked, this, [this] { OnOptionChanged(); });
    }
    connect(m_editMaxSize, &QLineEdit::textChanged, this, [this] { OnOptionChanged(); });
    connect(m_buttonReset, &QPushButton::clicked, this, [this] { OnResetPlaylist(); });
    connect(m_buttonRandomize, &QPushButton::clicked, this, [this] { OnRandomizeTracks(); });
    connect(m_buttonExit, &QPushButton::clicked, this, [this] { accept(); });

    OnInitDialog();
}

// Defined here because deleting bindings_ needs the complete Bindings type, which only this source
// file has.
CPlaylistDlg::~CPlaylistDlg() = default;

template <typename Widget>
Widget* CPlaylistDlg::Place(Widget* widget, int x, int y, int width, int height) {
    placements_.push_back({widget, x, y, width, height});
    return widget;
}

void CPlaylistDlg::LayOut() {
    // The template was drawn for a narrower font than most today: from
    // Windows' measure of the font, widen the unit until every text fits.
    units_ = qt::BaseUnitsOf(font());
    for (int attempt = 0; attempt < 8; ++attempt) {
        for (const Placement& p : placements_) {
            p.widget->setGeometry(qt::MapDialogRect(p.x, p.y, p.width, p.height, units_));
        }
        if (std::all_of(placements_.begin(), placements_.end(),
                        [](const Placement& p) { return qt::TextFits(*p.widget); })) {
            break;
        }
        ++units_.cx;
    }
    setFixedSize(qt::MapDialogRect(0, 0, 276, 285, units_).size());
}

void CPlaylistDlg::CreateControls() {
    // Template order, which is also the tab order.
    m_checkSaveLog = Place(new qt::WrappingCheckBox(tr("Save log to hvq.log"), this), 14, 161, 105, 10);
    Name(m_checkSaveLog, "id1016", m_checkSaveLog->text());
    m_checkDebug = Place(new qt::WrappingCheckBox(tr("Debug mode"), this), 143, 161, 57, 10);
    Name(m_checkDebug, "id1014", m_checkDebug->text());

    m_editGameFolder = Place(new QLineEdit(this), 66, 187, 141, 12);
    Name(m_editGameFolder, "id1003", tr("ZAQ Folder"));
    m_editGameFolder->setAcceptDrops(false);
    m_buttonBrowse = Place(new QPushButton(tr("Browse"), this), 214, 186, 50, 14);
    Name(m_buttonBrowse, "id1004", m_buttonBrowse->text());

    // The template's 43 units include the drop-down list; closed, the box is
    // a unit taller than the edits beside it.
    m_comboType = Place(new QComboBox(this), 66, 206, 62, 13);
    Name(m_comboType, "id1006", tr("Playlist Type"));
    m_editMaxSize = Place(new qt::DigitsEdit(this), 224, 206, 28, 12);
    Name(m_editMaxSize, "id1012", tr("Maximum file size in MB"));
    m_editMaxSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editMaxSize->setAcceptDrops(false);

    m_checkAllowVbr = Place(
        new qt::WrappingCheckBox(tr("Allow VBR encoded files\n(may cause playback problems)"), this), 14, 223, 122, 20);
    Name(m_checkAllowVbr, "id1008", tr("Allow VBR encoded files (may cause playback problems)"));
    m_checkUseFileNames =
        Place(new qt::WrappingCheckBox(tr("Use filenames instead of ID3 tags for playlist entries"), this), 143, 223,
              113, 20);
    Name(m_checkUseFileNames, "id1009", m_checkUseFileNames->text());

    m_buttonStart = Place(new QPushButton(tr("Start"), this), 7, 256, 50, 16);
    Name(m_buttonStart, "id1000", m_buttonStart->text());
    m_buttonReset = Place(new QPushButton(tr("Reset playlist"), this), 66, 256, 50, 16);
    Name(m_buttonReset, "id1018", m_buttonReset->text());
    m_buttonExit = Place(new QPushButton(tr("Exit"), this), 124, 256, 50, 16);
    Name(m_buttonExit, "id1", m_buttonExit->text());
    m_buttonExit->setDefault(true);

    m_listTracks = Place(new qt::TrackListBox(this), 14, 37, 250, 46);
    Name(m_listTracks, "id1002", tr("Tracks"));
    m_listTracks->setUniformItemSizes(true);
    m_listTracks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Place(MakeStatic(this, "staticDragHint",
                     tr("Please drag all mp3 files you want to have in the playlist into the white window below.")),
          14, 18, 250, 19);
    QLabel* folderLabel = Place(MakeStatic(this, "staticFolder", tr("ZAQ Folder:")), 14, 189, 42, 9);
    folderLabel->setBuddy(m_editGameFolder);
    QLabel* typeLabel = Place(MakeStatic(this, "staticType", tr("Playlist Type:")), 14, 208, 44, 8);
    typeLabel->setBuddy(m_comboType);
    Place(MakeGroup(this, "groupStatus", tr("Status")), 7, 108, 261, 66)->lower();
    Place(MakeGroup(this, "groupSettings", tr("Settings")), 7, 176, 261, 73)->lower();
    Place(MakeGroup(this, "groupMusicFiles", tr("Music files")), 7, 7, 261, 97)->lower();

    m_linkWeb = Place(new CLinkStatic(desktop_, this), 179, 252, 85, 8);
    m_linkWeb->setText(QString::fromLatin1(kWebCaption));
    m_linkWeb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Name(m_linkWeb, "id1010", tr("Web page"));
    m_linkMail = Place(new CLinkStatic(desktop_, this), 179, 261, 83, 8);
    m_linkMail->setText(QString::fromLatin1(kMailCaption));
    m_linkMail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Name(m_linkMail, "id1011", tr("Mail address"));
    Place(MakeStatic(this, "staticBuild", QStringLiteral("Build #11 (2003-07-22)")), 179, 270, 76, 8);
    QLabel* sizeLabel = Place(MakeStatic(this, "staticMaxSize", tr("Dont allow files larger than")), 136, 208, 86, 8);
    sizeLabel->setBuddy(m_editMaxSize);
    Place(MakeStatic(this, "staticMb", tr("MB")), 254, 208, 10, 8);

    m_listStatus = Place(new QListWidget(this), 14, 119, 250, 40);
    Name(m_listStatus, "id1017", tr("Status"));
    m_listStatus->setUniformItemSizes(true);
    m_listStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_buttonRandomize = Place(new QPushButton(tr("Randomize tracks"), this), 191, 87, 73, 14);
    Name(m_buttonRandomize, "id1019", m_buttonRandomize->text());

    // The items of the template, there before the dialog's own initialisation.
    m_comboType->addItems({tr("Gameplay"), tr("Login Screen")});
}

void CPlaylistDlg::OnInitDialog() {
    // Binding the links sets them up, as the first transfer does.
    m_linkWeb->PreSubclassWindow();
    m_linkMail->PreSubclassWindow();
    session_->UpdateData(false);
    setWindowIcon(qt::HarvolaIcon());
    m_comboType->setCurrentIndex(0);
    session_->ReadStoredGameFolder();
    m_linkMail->SetTarget(QString::fromLatin1(kMailTarget));
    m_linkWeb->SetTarget(QString::fromLatin1(kWebTarget));
    session_->UpdateData(false);
    m_editMaxSize->setText(QStringLiteral("10"));  // runs OnOptionChanged: the size becomes 10
    session_->LogLine("Ready...", false);
    m_checkSaveLog->setFocus(Qt::OtherFocusReason);
}

template <typename Work>
void CPlaylistDlg::RunHandler(Work&& work) {
    try {
        work();
    } catch (const platform::FileError& error) {
        messages_.Error(error.what());
    }
}

void CPlaylistDlg::OnStart() {
    if (building_) return;
    // The window takes no input until the build is over; input that queued up
    // meanwhile is dropped, not replayed afterwards.
    struct BuildScope {
        CPlaylistDlg& dialog;
        explicit BuildScope(CPlaylistDlg& d) : dialog(d) {
            dialog.building_ = true;
            QCoreApplication::instance()->installEventFilter(&dialog);
        }
        ~BuildScope() {
            QCoreApplication::processEvents();
            QCoreApplication::instance()->removeEventFilter(&dialog);
            dialog.building_ = false;
        }
    } scope(*this);
    RunHandler([this] { session_->OnStart(); });
}

void CPlaylistDlg::AfterTrack() {
    // The player watches the status list grow.
    platform::SleepMilliseconds(kPauseAfterTrackMs);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

bool CPlaylistDlg::eventFilter(QObject* watched, QEvent* event) {
    if (!building_ || !IsUserInput(event->type())) return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Message boxes are windows of their own and stay usable.
    if (!widget || widget->window() != this) return QDialog::eventFilter(watched, event);
    event->ignore();  // an accepted close event would still close the window
    return true;
}

void CPlaylistDlg::OnChangeGameFolder() { session_->OnChangeGameFolder(); }

void CPlaylistDlg::OnBrowse() {
    CPathDialog dialog(desktop_);
    const int result = dialog.BrowseForFolder(QString::fromLatin1(kBrowseTitle), QString(),
                                              CPathDialog::kReturnOnlyFsDirs | CPathDialog::kReturnFsAncestors, this);
    if (result != CPathDialog::kOk) return;
    session_->Settings().m_strGameFolder = QFile::encodeName(dialog.GetPath()).toStdString();
    session_->UpdateData(false);
    OnChangeGameFolder();
}

void CPlaylistDlg::OnDropFiles(const std::vector<std::string>& paths) {
    RunHandler([&] { session_->OnDropFiles(paths); });
}

void CPlaylistDlg::OnOptionChanged() { session_->OnOptionChanged(); }

void CPlaylistDlg::OnResetPlaylist() {
    RunHandler([this] { session_->OnResetPlaylist(); });
}

void CPlaylistDlg::OnRandomizeTracks() {
    RunHandler([this] { session_->OnRandomizeTracks(); });
}

void CPlaylistDlg::accept() {
    if (session_->UpdateData(true)) QDialog::accept();
}

}  // namespace harvola::qt
