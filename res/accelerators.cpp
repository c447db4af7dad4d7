// Accelerator tables: 128 for the main window and document windows, 6 while an object is
// active in place. Keys and modifiers are Qt's values.
#include <QtCore/qnamespace.h>

#include "res/hidden.h"
#include "res/resources.h"

namespace res {
namespace {
constexpr int kCtrl = Qt::ControlModifier;
constexpr int kAlt = Qt::AltModifier;
constexpr int kShift = Qt::ShiftModifier;
// Names the last field of an accelerator entry; entries that leave it out get the default, false.
constexpr bool kNoInvert = true;

// Keys and modifiers are matched to commands here, while the shortcut texts in res/menus.cpp are
// only labels: a key changed here must be changed there as well. Several keys may name one
// command, as Ctrl+Z and Alt+Backspace both do for undo.
const std::vector<AcceleratorTable>& tables()
{
    // The tables are built on the first call and live until the program ends, so pointers to them
    // stay valid. The in-place table leaves out the editing keys, such as Ctrl+C and Ctrl+Z.
    static const std::vector<AcceleratorTable> all = {
        {IDR_MAINFRAME,
         {
             {Qt::Key_N, kCtrl, ID_FILE_NEW},
             {Qt::Key_O, kCtrl, ID_FILE_OPEN},
             {Qt::Key_S, kCtrl, ID_FILE_SAVE},
             {Qt::Key_P, kCtrl, ID_FILE_PRINT},
             {Qt::Key_Z, kCtrl, ID_EDIT_UNDO},
             {Qt::Key_X, kCtrl, ID_EDIT_CUT},
             {Qt::Key_C, kCtrl, ID_EDIT_COPY},
             {Qt::Key_V, kCtrl, ID_EDIT_PASTE},
             {Qt::Key_A, kCtrl, ID_EDIT_SELECT_ALL},
             {Qt::Key_F, kCtrl, ID_EDIT_FIND},
             {Qt::Key_F3, 0, ID_EDIT_REPEAT},
             {Qt::Key_H, kCtrl, ID_EDIT_REPLACE},
             {Qt::Key_Return, kAlt, ID_OLE_EDIT_PROPERTIES, kNoInvert},
             {Qt::Key_Backspace, kAlt, ID_EDIT_UNDO},
             {Qt::Key_Delete, kShift, ID_EDIT_CUT},
             {Qt::Key_Insert, kCtrl, ID_EDIT_COPY},
             {Qt::Key_Insert, kShift, ID_EDIT_PASTE},
             {Qt::Key_F6, 0, ID_NEXT_PANE},
             {Qt::Key_F6, kShift, ID_PREV_PANE},
             {Qt::Key_Escape, 0, ID_CANCEL_EDIT_CNTR, kNoInvert},
         }},
        {IDR_QNTYPE_CNTR_IP,
         {
             {Qt::Key_N, kCtrl, ID_FILE_NEW},
             {Qt::Key_O, kCtrl, ID_FILE_OPEN},
             {Qt::Key_S, kCtrl, ID_FILE_SAVE},
             {Qt::Key_P, kCtrl, ID_FILE_PRINT},
             {Qt::Key_F6, 0, ID_NEXT_PANE},
             {Qt::Key_F6, kShift, ID_PREV_PANE},
             {Qt::Key_Escape, 0, ID_CANCEL_EDIT_CNTR, kNoInvert},
         }},
    };
    return all;
}
}  // namespace

const AcceleratorTable* accelerators(int id)
{
    if (detail::isHidden(Kind::Accelerators, id)) return nullptr;
    // The loop variable must be a reference: the address returned has to be that of the stored
    // table, not of a copy that ends with the loop.
    for (const AcceleratorTable& t : tables())
        if (t.id == id) return &t;
    return nullptr;
}
}  // namespace res
