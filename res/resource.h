// Numeric ids of qn's commands and resources. Commands are routed by these numbers, and the
// menus, accelerators, toolbar and button bar in res/ name the same numbers.
#pragma once

// Resources of the application
constexpr int IDR_MAINFRAME = 128;     // menu, accelerators, icon, title, toolbar, button bar
constexpr int IDR_QNTYPE = 129;        // menu, icon, document string of the document type
constexpr int IDR_QNTYPE_CNTR_IP = 6;  // menu and accelerators while an item is active in place
constexpr int IDD_ABOUTBOX = 100;      // About box; also the string of the OLE failure message
constexpr int IDP_OLE_INIT_FAILED = 100;
constexpr int IDP_FAILED_TO_CREATE = 102;
constexpr int IDP_SOCKETS_INIT_FAILED = 104;
constexpr int VS_VERSION_INFO = 1;

// Button bar
constexpr int IDC_COMPRESS = 1000;
constexpr int IDC_UNCOMPRESS = 1001;

// Dialog controls, and the buttons that end a dialog or a message box
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDC_STATIC = -1;

// Strings the framework looks up by fixed id
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;

// File
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PAGE_SETUP = 57605;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;  // sixteen recent-file slots

// Edit
constexpr int ID_EDIT_CLEAR = 57632;
constexpr int ID_EDIT_CLEAR_ALL = 57633;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_FIND = 57636;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_PASTE_LINK = 57638;
constexpr int ID_EDIT_PASTE_SPECIAL = 57639;
constexpr int ID_EDIT_REPEAT = 57640;
constexpr int ID_EDIT_REPLACE = 57641;
constexpr int ID_EDIT_SELECT_ALL = 57642;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;

// Window
constexpr int ID_WINDOW_NEW = 57648;
constexpr int ID_WINDOW_ARRANGE = 57649;
constexpr int ID_WINDOW_CASCADE = 57650;
constexpr int ID_WINDOW_TILE_HORZ = 57651;
constexpr int ID_WINDOW_TILE_VERT = 57652;
constexpr int ID_WINDOW_SPLIT = 57653;

// Application
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Embedded objects
constexpr int ID_OLE_INSERT_NEW = 57856;
constexpr int ID_OLE_EDIT_LINKS = 57857;
constexpr int ID_OLE_EDIT_CONVERT = 57858;
constexpr int ID_OLE_EDIT_CHANGE_ICON = 57859;
constexpr int ID_OLE_EDIT_PROPERTIES = 57860;
constexpr int ID_OLE_VERB_FIRST = 57872;
constexpr int ID_OLE_VERB_LAST = 57887;
constexpr int ID_CANCEL_EDIT_CNTR = 32768;

// View and control bars (a bar's id equals the command that shows and hides it)
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int AFX_IDW_TOOLBAR = 59392;
constexpr int AFX_IDW_STATUS_BAR = 59393;
constexpr int AFX_IDW_REBAR = 59396;
constexpr int AFX_IDW_DIALOGBAR = 59397;

// Status-bar indicators
constexpr int ID_SEPARATOR = 0;
constexpr int ID_INDICATOR_EXT = 59136;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;
constexpr int ID_INDICATOR_OVR = 59140;
constexpr int ID_INDICATOR_REC = 59141;

// System-command prompts and the print preview's close command
constexpr int AFX_IDS_SCFIRST = 61184;
constexpr int AFX_IDS_SCSIZE = 61184;
constexpr int AFX_IDS_SCMOVE = 61185;
constexpr int AFX_IDS_SCMINIMIZE = 61186;
constexpr int AFX_IDS_SCMAXIMIZE = 61187;
constexpr int AFX_IDS_SCNEXTWINDOW = 61188;
constexpr int AFX_IDS_SCPREVWINDOW = 61189;
constexpr int AFX_IDS_SCCLOSE = 61190;
constexpr int AFX_IDS_SCRESTORE = 61202;
constexpr int AFX_IDS_SCTASKLIST = 61203;
constexpr int AFX_IDS_MDICHILD = 61215;  // a document window's entry in the Window menu
constexpr int AFX_IDS_PREVIEW_CLOSE = 61445;
