// The control words that the reader acts on.
#pragma once

#include <QByteArrayView>

namespace rtf {

// clang-format off
enum class Kw {
    Unknown,
    // document
    Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff,
    // pages and sections
    PaperW, PaperH, Landscape, DefTab, Sectd, PgwSxn, PghSxn, LndscpSxn, SbkNone, SbkPage,
    // destinations
    FontTable, ColorTable, SkipDest, Pict, Field, FldInst, FldRslt, Object, ObjClass, ObjData,
    Result, ListText, ShpPict, NonShpPict, NoNestTables, Footnote, NestTableProps,
    // tables of fonts and colours
    F, FCharset, Cpg, Red, Green, Blue,
    // character formats
    Plain, B, I, Ul, UlNone, UlDotted, UlDash, UlDashDot, UlDashDotDot, UlWave, Strike, Fs,
    Cf, Cb, Highlight, Super, Sub, NoSuperSub, V, Caps, Scaps, Lang, NoProof, UlDouble, UlWords,
    Up, Dn, Expnd, ExpndTw, CharScaleX,
    Style,  // \cs, \ds, \ts: a style's number; known, so that \* before it keeps its text
    // paragraph formats
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, S, ContextualSpace, Sl, SlMult, InTbl, Itap, PageBb, RtlPar, LtrPar,
    Tx, Tqr, Tqc, Tqdec, TlDot, TlHyph, TlUl, TlTh, TlEq,
    // text
    Par, Line, Tab, Page, Sect, Emdash, Endash, Emspace, Enspace, Qmspace, Bullet, Lquote,
    Rquote, Ldblquote, Rdblquote, Zwj, Zwnj, LtrMark, RtlMark, U, Uc, Bin, Chftn,
    // tables
    Trowd, Cellx, Trgaph, Cell, Row, NestCell, NestRow, Clmgf, Clmrg, Clvmgf, Clvmrg,
    ClBrdrT, ClBrdrL, ClBrdrB, ClBrdrR, TrBrdrT, TrBrdrL, TrBrdrB, TrBrdrR, TrBrdrH, TrBrdrV,
    ParaBorder, BrdrS, BrdrDb, BrdrDot, BrdrDash, BrdrTh, BrdrNone, BrdrW, BrdrCf, ClCbPat,
    ClCfPat, ClShdng, ClVertAlT, ClVertAlC, ClVertAlB, TrLeft, TrHdr, TrRh, ClWWidth, ClFtsWidth,
    ClTxLrTb, ClTxTbRl, ClTxBtLr, ClTxLrTbV, ClTxTbRlV,
    // pictures and objects
    PngBlip, JpegBlip, Wmetafile, EmfBlip, Dibitmap, Wbitmap, MacPict, PmMetafile, Picw, Pich,
    Picwgoal, Pichgoal, Picscalex, Picscaley, ObjLink, ObjW, ObjH,
    // lists (rtf/readlists.cpp)
    ListTable, ListOverrideTable, List, ListLevel, LevelText, ListId, ListOverride, Ls, Ilvl,
    LevelNfc, LevelStartAt, LevelFollow, LfoLevel, Pn, PnLvlBlt, PnLvlBody, PnLvl, PnDec,
    PnUcRm, PnLcRm, PnUcLtr, PnLcLtr, PnStart, PnTxtA, PnTxtB, PnF, PnRestart,
    // headers, footers and notes (rtf/readsections.cpp, rtf/readnotes.cpp)
    PagePart, TitlePg, FacingP, FtnAlt, EndDoc,
    // fields (rtf/readfields.cpp)
    FormField, FfRes, FfDefRes, Chpgn, BkmkStart, BkmkEnd,
    // shapes (rtf/readshapes.cpp)
    Shp, ShpInst, ShpRslt, ShpTxt, Sn, Sv, ShpLeft, ShpTop, ShpRight, ShpBottom,
};
// clang-format on

Kw keyword(QByteArrayView word);

}  // namespace rtf
