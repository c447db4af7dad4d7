/*
 * Turns the spelling of an RTF control word into the Kw value that code can switch on. One
 * constant hash table holds the vocabulary, and a single lookup function reads it; nothing changes
 * the table after it is built. The mapping is many to one: words that are to be handled alike
 * share a value, so whatever told them apart is gone once the lookup returns. Words not in the
 * table come back as Kw::Unknown, so a new word needs both an entry here and, unless it shares an
 * existing value, an enumerator in the header.
 */
#include "rtf/keywords.h"

#include <string_view>
#include <unordered_map>

namespace rtf {

namespace {

// The table is a static inside the function, so it is built on the first call, once even if
// threads race for it, and cannot be used before it exists. Its keys are views of string literals,
// which live as long as the program; a key made from a temporary string would dangle. Several
// spellings fold into one value: "sbkcol", "sbkodd" and "sbkeven" all give SbkPage, and "li" and
// "lin" both give Li. Code that must tell "headerl" from "headerr" needs the word itself, since
// both give PagePart. List a word once: the map silently keeps a single entry for equal keys.
const std::unordered_map<std::string_view, Kw>& table()
{
    // clang-format off
    static const std::unordered_map<std::string_view, Kw> words = {
        {"rtf", Kw::Rtf}, {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc},
        {"pca", Kw::Pca}, {"ansicpg", Kw::AnsiCpg}, {"deff", Kw::Deff},
        {"paperw", Kw::PaperW}, {"paperh", Kw::PaperH}, {"landscape", Kw::Landscape},
        {"deftab", Kw::DefTab}, {"sectd", Kw::Sectd}, {"pgwsxn", Kw::PgwSxn},
        {"pghsxn", Kw::PghSxn}, {"lndscpsxn", Kw::LndscpSxn}, {"sbknone", Kw::SbkNone},
        {"sbkpage", Kw::SbkPage}, {"sbkcol", Kw::SbkPage}, {"sbkodd", Kw::SbkPage},
        {"sbkeven", Kw::SbkPage},
        {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable}, {"pict", Kw::Pict},
        {"field", Kw::Field}, {"fldinst", Kw::FldInst}, {"fldrslt", Kw::FldRslt},
        {"object", Kw::Object}, {"objclass", Kw::ObjClass}, {"objdata", Kw::ObjData},
        {"result", Kw::Result}, {"listtext", Kw::ListText}, {"pntext", Kw::ListText},
        {"shppict", Kw::ShpPict}, {"nonshppict", Kw::NonShpPict},
        {"nonesttables", Kw::NoNestTables}, {"footnote", Kw::Footnote},
        {"nesttableprops", Kw::NestTableProps},
        // Destinations whose text is not part of the body.
        {"stylesheet", Kw::SkipDest}, {"info", Kw::SkipDest}, {"filetbl", Kw::SkipDest},
        {"revtbl", Kw::SkipDest}, {"rsidtbl", Kw::SkipDest},
        {"generator", Kw::SkipDest}, {"header", Kw::PagePart}, {"headerl", Kw::PagePart},
        {"headerr", Kw::PagePart}, {"headerf", Kw::PagePart}, {"footer", Kw::PagePart},
        {"footerl", Kw::PagePart}, {"footerr", Kw::PagePart}, {"footerf", Kw::PagePart},
        {"titlepg", Kw::TitlePg}, {"facingp", Kw::FacingP}, {"shp", Kw::Shp}, {"shpinst", Kw::ShpInst},
        {"shprslt", Kw::ShpRslt}, {"shptxt", Kw::ShpTxt}, {"sn", Kw::Sn}, {"sv", Kw::Sv},
        {"shpleft", Kw::ShpLeft}, {"shptop", Kw::ShpTop}, {"shpright", Kw::ShpRight},
        {"shpbottom", Kw::ShpBottom}, {"formfield", Kw::FormField}, {"ffres", Kw::FfRes},
        {"ffdefres", Kw::FfDefRes}, {"chpgn", Kw::Chpgn}, {"ftnalt", Kw::FtnAlt}, {"enddoc", Kw::EndDoc},
        {"ftnsep", Kw::SkipDest}, {"ftnsepc", Kw::SkipDest}, {"ftncn", Kw::SkipDest},
        {"aftnsep", Kw::SkipDest}, {"aftnsepc", Kw::SkipDest}, {"aftncn", Kw::SkipDest},
        {"annotation", Kw::SkipDest}, {"atnid", Kw::SkipDest}, {"atnauthor", Kw::SkipDest},
        {"xe", Kw::SkipDest}, {"tc", Kw::SkipDest}, {"txe", Kw::SkipDest},
        {"rxe", Kw::SkipDest}, {"template", Kw::SkipDest}, {"private", Kw::SkipDest},
        {"docvar", Kw::SkipDest}, {"userprops", Kw::SkipDest}, {"xmlnstbl", Kw::SkipDest},
        {"mmathPr", Kw::SkipDest}, {"latentstyles", Kw::SkipDest},
        {"datastore", Kw::SkipDest}, {"themedata", Kw::SkipDest},
        {"colorschememapping", Kw::SkipDest}, {"pgdsctbl", Kw::SkipDest},
        {"fldtype", Kw::SkipDest}, {"comment", Kw::SkipDest}, {"datafield", Kw::SkipDest},
{"picprop", Kw::SkipDest}, {"objname", Kw::SkipDest},
        {"bkmkstart", Kw::BkmkStart}, {"bkmkend", Kw::BkmkEnd}, {"protusertbl", Kw::SkipDest},
        {"wgrffmtfilter", Kw::SkipDest}, {"fchars", Kw::SkipDest}, {"lchars", Kw::SkipDest},
        {"pgptbl", Kw::SkipDest}, {"listpicture", Kw::SkipDest}, {"panose", Kw::SkipDest},
        {"falt", Kw::SkipDest}, {"objalias", Kw::SkipDest}, {"objsect", Kw::SkipDest},
        {"objtopic", Kw::SkipDest}, {"objitem", Kw::SkipDest}, {"blipuid", Kw::SkipDest},
        {"expandedcolortbl", Kw::SkipDest}, {"htmltag", Kw::SkipDest},
        {"f", Kw::F}, {"fcharset", Kw::FCharset}, {"cpg", Kw::Cpg}, {"red", Kw::Red},
        {"green", Kw::Green}, {"blue", Kw::Blue},
        {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"ul", Kw::Ul},
        {"ulnone", Kw::UlNone}, {"uld", Kw::UlDotted}, {"ulth", Kw::Ul}, {"uldb", Kw::UlDouble},
        {"ulw", Kw::UlWords}, {"ulthd", Kw::UlDotted}, {"uldash", Kw::UlDash},
        {"ulthdash", Kw::UlDash}, {"ulldash", Kw::UlDash}, {"ulthldash", Kw::UlDash},
        {"uldashd", Kw::UlDashDot}, {"ulthdashd", Kw::UlDashDot},
        {"uldashdd", Kw::UlDashDotDot}, {"ulthdashdd", Kw::UlDashDotDot},
        {"ulwave", Kw::UlWave}, {"ulhwave", Kw::UlWave}, {"ululdbwave", Kw::UlWave},
        {"strike", Kw::Strike}, {"striked", Kw::Strike}, {"fs", Kw::Fs}, {"cf", Kw::Cf},
        {"cb", Kw::Cb}, {"chcbpat", Kw::Cb}, {"highlight", Kw::Highlight},
        {"super", Kw::Super}, {"sub", Kw::Sub}, {"nosupersub", Kw::NoSuperSub}, {"v", Kw::V},
        {"caps", Kw::Caps}, {"scaps", Kw::Scaps}, {"lang", Kw::Lang}, {"noproof", Kw::NoProof},
        {"up", Kw::Up}, {"dn", Kw::Dn}, {"expnd", Kw::Expnd}, {"expndtw", Kw::ExpndTw},
        {"charscalex", Kw::CharScaleX},
        {"cs", Kw::Style}, {"ds", Kw::Style}, {"ts", Kw::Style},
        {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj},
        {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri}, {"fi", Kw::Fi},
        {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"s", Kw::S}, {"contextualspace", Kw::ContextualSpace}, {"sl", Kw::Sl}, {"slmult", Kw::SlMult},
        {"intbl", Kw::InTbl}, {"itap", Kw::Itap}, {"pagebb", Kw::PageBb},
        {"rtlpar", Kw::RtlPar}, {"ltrpar", Kw::LtrPar}, {"tx", Kw::Tx}, {"tqr", Kw::Tqr},
        {"tqc", Kw::Tqc}, {"tqdec", Kw::Tqdec},
        {"tldot", Kw::TlDot}, {"tlhyph", Kw::TlHyph}, {"tlul", Kw::TlUl}, {"tlth", Kw::TlTh},
        {"tleq", Kw::TlEq}, {"tlmdot", Kw::TlDot},
        {"par", Kw::Par}, {"line", Kw::Line}, {"tab", Kw::Tab}, {"page", Kw::Page},
        {"sect", Kw::Sect}, {"emdash", Kw::Emdash}, {"endash", Kw::Endash},
        {"emspace", Kw::Emspace}, {"enspace", Kw::Enspace}, {"qmspace", Kw::Qmspace},
        {"bullet", Kw::Bullet}, {"lquote", Kw::Lquote}, {"rquote", Kw::Rquote},
        {"ldblquote", Kw::Ldblquote}, {"rdblquote", Kw::Rdblquote}, {"zwj", Kw::Zwj},
        {"zwnj", Kw::Zwnj}, {"ltrmark", Kw::LtrMark}, {"rtlmark", Kw::RtlMark},
        {"u", Kw::U}, {"uc", Kw::Uc}, {"bin", Kw::Bin}, {"chftn", Kw::Chftn},
        {"trowd", Kw::Trowd}, {"cellx", Kw::Cellx}, {"trgaph", Kw::Trgaph},
        {"cell", Kw::Cell}, {"row", Kw::Row}, {"nestcell", Kw::NestCell},
        {"nestrow", Kw::NestRow}, {"clmgf", Kw::Clmgf}, {"clmrg", Kw::Clmrg},
        {"clvmgf", Kw::Clvmgf}, {"clvmrg", Kw::Clvmrg},
        {"clbrdrt", Kw::ClBrdrT}, {"clbrdrl", Kw::ClBrdrL}, {"clbrdrb", Kw::ClBrdrB},
        {"clbrdrr", Kw::ClBrdrR}, {"trbrdrt", Kw::TrBrdrT}, {"trbrdrl", Kw::TrBrdrL},
        {"trbrdrb", Kw::TrBrdrB}, {"trbrdrr", Kw::TrBrdrR}, {"trbrdrh", Kw::TrBrdrH},
        {"trbrdrv", Kw::TrBrdrV}, {"brdrt", Kw::ParaBorder}, {"brdrl", Kw::ParaBorder},
        {"brdrb", Kw::ParaBorder}, {"brdrr", Kw::ParaBorder}, {"box", Kw::ParaBorder},
        {"brdrbtw", Kw::ParaBorder}, {"brdrbar", Kw::ParaBorder}, {"chbrdr", Kw::ParaBorder},
        {"brdrs", Kw::BrdrS}, {"brdrdb", Kw::BrdrDb}, {"brdrdot", Kw::BrdrDot},
        {"brdrdash", Kw::BrdrDash}, {"brdrdashsm", Kw::BrdrDash}, {"brdrth", Kw::BrdrTh},
        {"brdrhair", Kw::BrdrS}, {"brdrsh", Kw::BrdrS}, {"brdrnone", Kw::BrdrNone},
        {"brdrnil", Kw::BrdrNone}, {"brdrtbl", Kw::BrdrNone}, {"brdrw", Kw::BrdrW},
        {"brdrcf", Kw::BrdrCf}, {"clcbpat", Kw::ClCbPat}, {"clcfpat", Kw::ClCfPat},
        {"clshdng", Kw::ClShdng}, {"clvertalt", Kw::ClVertAlT}, {"clvertalc", Kw::ClVertAlC},
        {"clvertalb", Kw::ClVertAlB}, {"trleft", Kw::TrLeft}, {"trhdr", Kw::TrHdr},
        {"trrh", Kw::TrRh}, {"clwWidth", Kw::ClWWidth}, {"clftsWidth", Kw::ClFtsWidth},
        {"cltxlrtb", Kw::ClTxLrTb}, {"cltxtbrl", Kw::ClTxTbRl}, {"cltxbtlr", Kw::ClTxBtLr},
        {"cltxlrtbv", Kw::ClTxLrTbV}, {"cltxtbrlv", Kw::ClTxTbRlV},
        {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"wmetafile", Kw::Wmetafile},
        {"emfblip", Kw::EmfBlip}, {"dibitmap", Kw::Dibitmap}, {"wbitmap", Kw::Wbitmap},
        {"macpict", Kw::MacPict}, {"pmmetafile", Kw::PmMetafile}, {"picw", Kw::Picw},
        {"pich", Kw::Pich}, {"picwgoal", Kw::Picwgoal}, {"pichgoal", Kw::Pichgoal},
        {"picscalex", Kw::Picscalex}, {"picscaley", Kw::Picscaley},
        {"objlink", Kw::ObjLink}, {"objautlink", Kw::ObjLink}, {"objw", Kw::ObjW},
        {"objh", Kw::ObjH},
        {"listtable", Kw::ListTable}, {"listoverridetable", Kw::ListOverrideTable},
        {"list", Kw::List}, {"listlevel", Kw::ListLevel}, {"leveltext", Kw::LevelText},
        {"listid", Kw::ListId}, {"listoverride", Kw::ListOverride}, {"ls", Kw::Ls},
        {"ilvl", Kw::Ilvl}, {"levelnfc", Kw::LevelNfc}, {"levelnfcn", Kw::LevelNfc},
        {"levelstartat", Kw::LevelStartAt}, {"levelfollow", Kw::LevelFollow},
        {"lfolevel", Kw::LfoLevel}, {"pn", Kw::Pn}, {"pnlvlblt", Kw::PnLvlBlt},
        {"pnlvlbody", Kw::PnLvlBody}, {"pnlvl", Kw::PnLvl}, {"pndec", Kw::PnDec},
        {"pnucrm", Kw::PnUcRm}, {"pnlcrm", Kw::PnLcRm}, {"pnucltr", Kw::PnUcLtr},
        {"pnlcltr", Kw::PnLcLtr}, {"pnstart", Kw::PnStart}, {"pntxta", Kw::PnTxtA},
        {"pntxtb", Kw::PnTxtB}, {"pnf", Kw::PnF}, {"pnrestart", Kw::PnRestart},
        {"levelnumbers", Kw::SkipDest}, {"listname", Kw::SkipDest},
        {"levelmarker", Kw::SkipDest},
    };
    // clang-format on
    return words;
}

}  // namespace

// Expects the bare word, without its backslash, its numeric parameter or the space that ends it.
// For \fs24 the caller passes "fs" and gets Kw::Fs; "fs24" would give Kw::Unknown, as no key
// contains a digit. The match is exact and heeds case, so "clwWidth" is found and "clwwidth" is
// not. It also covers the whole word, never a prefix: "ul", "uld" and "uldb" are three separate
// entries with three different values, and their order in the table does not matter.
Kw keyword(QByteArrayView word)
{
    // Binding by reference matters here: a plain auto would copy the whole map for each control
    // word looked up, and a document can hold very many of them. The reference stays valid after
    // the call, because the map is static and const. Lookups change nothing in it, so they need no
    // lock once it has been built.
    const auto& words = table();
    // The view covers the caller's bytes without copying them and takes its length from size(), so
    // the word needs no terminating zero and can be a slice from the middle of a larger buffer.
    // The cast is there because Qt sizes are signed and string_view takes size_t. An empty word
    // makes a view of length zero, which matches no key. The view is used only for this search, so
    // the caller's buffer need not outlive the call.
    const auto it = words.find(std::string_view(word.data(), size_t(word.size())));
    // A word that is not listed is an ordinary result here, not an error, and the caller decides
    // what to do about it. Using find() rather than operator[] keeps the shared table const:
    // operator[] would add an entry for an unlisted word, with a key pointing into the caller's
    // buffer. That is also why Unknown has to be spelled out as the answer for a miss.
    return it == words.end() ? Kw::Unknown : it->second;
}

}  // namespace rtf
