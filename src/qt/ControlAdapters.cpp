#include "qt/ControlAdapters.h"

#include <QFile>

#include <QStringList>
#include <algorithm>

namespace harvola::qt {

// The edit holds the game folder: a path, whose bytes go through the file name codec.
std::string LineEditText::GetText() const { return QFile::encodeName(edit_.text()).toStdString(); }

void LineEditText::SetText(const std::string& text) { edit_.setText(QFile::decodeName(text.c_str())); }

std::string NumberEditText::GetText() const { return edit_.text().toStdString(); }

void NumberEditText::SetText(const std::string& text) { edit_.setText(QString::fromStdString(text)); }

void NumberEditText::FocusAndSelectAll() {
    edit_.setFocus(Qt::OtherFocusReason);
    edit_.selectAll();
}

void ListLines::AddLine(const std::string& line) { list_.addItem(QString::fromStdString(line)); }

void ListLines::AddLines(const std::vector<std::string>& lines) {
    // One insertion for the whole batch keeps a refill of 100,000 tracks quick.
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) texts << QString::fromStdString(line);
    list_.addItems(texts);
}

void ListLines::SelectLine(int index) {
    pendingSelection_ = index;
    if (selectionQueued_) return;
    selectionQueued_ = true;
    // The list outlives this binding, and no event is processed between their ends.
    QMetaObject::invokeMethod(
        &list_,
        [this] {
            selectionQueued_ = false;
            QListWidgetItem* item = list_.item(pendingSelection_);
            if (!item) return;
            list_.setCurrentItem(item);
            list_.scrollToItem(item);
        },
        Qt::QueuedConnection);
}

std::vector<int> ListLines::SelectedLines() const {
    std::vector<int> rows;
    for (const QModelIndex& index : list_.selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::ranges::sort(rows);
    return rows;
}

}  // namespace harvola::qt
