#pragma once
// The Qt widgets of the dialog template's rows (session/DialogTemplate.h):
// each kind as the widget that looks and behaves like its Windows control.
#include <QRect>
#include <QString>

#include "session/DialogTemplate.h"
#include "qt/DesktopServices.h"

class QWidget;

namespace harvola::qt {

// A closed drop-down list is a unit taller than the edits beside it; the
// template's height includes the opened list.
inline constexpr int kClosedDropListHeight = 13;

// The widget of row index of the template, a child of parent named by
// TemplateObjectName. Links open their targets through the desktop.
[[nodiscard]] QWidget* MakeTemplateWidget(int index, DesktopServices& desktop, QWidget* parent);

// "id" and the control's id ("id1016"); "static" and the row's index for a
// control the program never addresses.
[[nodiscard]] QString TemplateObjectName(int index);

// Where the row's widget goes, in dialog units.
[[nodiscard]] QRect TemplateRect(const dialog_template::ControlRow& row);

}  // namespace harvola::qt
