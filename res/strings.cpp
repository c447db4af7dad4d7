// The string table: messages, titles, the document string, indicator texts and the status-bar
// prompts of commands ("prompt\ntooltip"; a prompt without '\n' has no tooltip).
#include <algorithm>
#include <iterator>

#include "res/hidden.h"
#include "res/resources.h"

namespace res {
namespace {
// One row: `id` is the search key, `text` a UTF-8 literal. Holding a plain pointer rather than a
// QString keeps the whole table a compile-time constant, which ascending() needs.
struct StringEntry {
    int id;
    const char* text;
};

// Shared by the rows of the recent-file commands. Each of those ids still has a row of its own,
// because string() accepts exact matches only and knows nothing of ranges.
constexpr const char* kOpenRecent = "Open this document";
// Shared in the same way by the verb commands, whose rows run from ID_OLE_VERB_FIRST + 0 to + 3. A
// new verb id needs its own row to get a prompt.
constexpr const char* kActivateVerb = "Activate embedded or linked object";

// Ascending by id.
constexpr StringEntry kStrings[] = {
    {IDP_OLE_INIT_FAILED,
     "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {IDP_FAILED_TO_CREATE,
     "Failed to create object.  Make sure the object is entered in the system registry."},
    {IDP_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    {IDR_MAINFRAME, "Qn editor"},
    // Window title, document name, new-type name, filter name, extension, file-type id and name.
    {IDR_QNTYPE, "\nQn\nQn\n\n\nQn.Document\nQn Document"},

    {AFX_IDS_APP_TITLE, "qn"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},

    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document under a new name\nSave As"},
    {ID_FILE_PAGE_SETUP, "Change the page layout for printing\nPage Setup"},
    {ID_FILE_PRINT_SETUP, "Choose the printer and its options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Show the pages as they will be printed\nPrint Preview"},
    {ID_FILE_MRU_FILE1 + 0, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 1, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 2, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 3, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 4, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 5, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 6, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 7, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 8, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 9, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 10, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 11, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 12, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 13, kOpenRecent},
    {ID_FILE_MRU_FILE1 + 14, kOpenRecent},
    {ID_FILE_MRU_LAST, kOpenRecent},

    {ID_EDIT_CLEAR, "Erase the selection\nErase"},
    {ID_EDIT_CLEAR_ALL, "Erase the whole text\nErase All"},
    {ID_EDIT_COPY, "Copy the selection to the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Move the selection to the Clipboard\nCut"},
    {ID_EDIT_FIND, "Find a text in the document\nFind"},
    {ID_EDIT_PASTE, "Insert the contents of the Clipboard\nPaste"},
    {ID_EDIT_PASTE_LINK, "Insert the Clipboard's object linked to its source\nPaste Link"},
    {ID_EDIT_PASTE_SPECIAL, "Insert the Clipboard's contents in a chosen format\nPaste Special"},
    {ID_EDIT_REPEAT, "Repeat the last search\nFind Next"},
    {ID_EDIT_REPLACE, "Replace a text with another\nReplace"},
    {ID_EDIT_SELECT_ALL, "Select the whole document\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "Redo the last undone action\nRedo"},

    {ID_WINDOW_NEW, "Open another window on the active document\nNew Window"},
    {ID_WINDOW_ARRANGE, "Line up the icons of minimized windows\nArrange Icons"},
    {ID_WINDOW_CASCADE, "Arrange the windows so that they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange the windows as tiles that do not overlap\nTile Windows"},
    {ID_WINDOW_TILE_VERT, "Arrange the windows side by side\nTile Vertically"},
    {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},

    {ID_APP_ABOUT, "Show the program's name, version and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the program, offering to save changed documents\nExit"},
    {ID_NEXT_PANE, "Move to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Move to the previous window pane\nPrevious Pane"},

    {ID_OLE_INSERT_NEW, "Insert a new embedded object\nNew Object"},
    {ID_OLE_EDIT_LINKS, "Edit the links of linked objects\nEdit Links"},
    {ID_OLE_EDIT_CONVERT, "Convert the object to another type\nConvert Object"},
    {ID_OLE_VERB_FIRST + 0, kActivateVerb},
    {ID_OLE_VERB_FIRST + 1, kActivateVerb},
    {ID_OLE_VERB_FIRST + 2, kActivateVerb},
    {ID_OLE_VERB_FIRST + 3, kActivateVerb},

    {ID_INDICATOR_EXT, "EXT"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_OVR, "OVR"},
    {ID_INDICATOR_REC, "REC"},

    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},

    {AFX_IDS_SCSIZE, "Change the size of the window"},
    {AFX_IDS_SCMOVE, "Move the window"},
    {AFX_IDS_SCMINIMIZE, "Reduce the window to an icon"},
    {AFX_IDS_SCMAXIMIZE, "Enlarge the window to its full size"},
    {AFX_IDS_SCNEXTWINDOW, "Switch to the next document window"},
    {AFX_IDS_SCPREVWINDOW, "Switch to the previous document window"},
    {AFX_IDS_SCCLOSE, "Close the active window, offering to save its document"},
    {AFX_IDS_SCRESTORE, "Restore the window to its normal size"},
    {AFX_IDS_SCTASKLIST, "Show the list of running programs"},
    {AFX_IDS_MDICHILD, "Activate this window"},

    {AFX_IDS_PREVIEW_CLOSE, "Close the print preview\nClose Preview"},
};

// Checks that the ids strictly increase. Equal neighbours fail too: ids 5, 7, 7 stop at i = 2,
// where 7 >= 7. A duplicate would otherwise compile, and its second row would never be found,
// since the search stops at the first.
constexpr bool ascending()
{
    // Starts at 1 so that `i - 1` is a valid row from the first comparison.
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id) return false;
    return true;
}
// Evaluated by the compiler, so a row put in the wrong place, or an id constant renumbered in the
// header, stops the build instead of making some lookups fail at run time.
static_assert(ascending(), "the string table is looked up by binary search");
}  // namespace

// Gives a null QString both for an id without a row and for a hidden one; the caller cannot tell
// the two apart.
QString string(int id)
{
    // Finds the first row whose id is not less than the key. With ids 10, 20 and 30, the key 20
    // gives the row of 20, 25 gives the row of 30, and 35 gives the end.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const StringEntry& e, int key) { return e.id < key; });
    // The end test has to come first, as the end iterator must not be dereferenced. The id test
    // then rejects a neighbour, such as the row of 30 found for 25.
    if (it == std::end(kStrings) || it->id != id || detail::isHidden(Kind::String, id))
        return QString();
    return QString::fromUtf8(it->text);
}

// Lists the ids in table order, hence ascending. It applies the same hidden test as string(), so
// the two agree on which ids exist.
std::vector<int> stringIds()
{
    std::vector<int> ids;
    // The table size is an upper bound: hidden rows only leave spare capacity, and the vector does
    // not grow while it is filled.
    ids.reserve(std::size(kStrings));
    for (const auto& e : kStrings)
        if (!detail::isHidden(Kind::String, e.id)) ids.push_back(e.id);
    return ids;
}
}  // namespace res
