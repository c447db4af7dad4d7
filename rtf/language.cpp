/*
 * Translates between Windows language ids and locale names by scanning one constant table, by id
 * in one direction and by name in the other. The two directions are not exact inverses, because
 * ids can share a name and some results have no way back.
 */
#include "rtf/language.h"

#include <iterator>

namespace rtf {

namespace {

struct Language {
    int lcid;
    const char* name;
};

// The languages that documents commonly say and that dictionaries exist for.
constexpr Language kLanguages[] = {
    {1025, "ar_SA"}, {1026, "bg_BG"}, {1027, "ca_ES"}, {1028, "zh_TW"}, {1029, "cs_CZ"},
    {1030, "da_DK"}, {1031, "de_DE"}, {1032, "el_GR"}, {1033, "en_US"}, {1034, "es_ES"},
    {1035, "fi_FI"}, {1036, "fr_FR"}, {1037, "he_IL"}, {1038, "hu_HU"}, {1039, "is_IS"},
    {1040, "it_IT"}, {1041, "ja_JP"}, {1042, "ko_KR"}, {1043, "nl_NL"}, {1044, "nb_NO"},
    {1045, "pl_PL"}, {1046, "pt_BR"}, {1048, "ro_RO"}, {1049, "ru_RU"}, {1050, "hr_HR"},
    {1051, "sk_SK"}, {1053, "sv_SE"}, {1054, "th_TH"}, {1055, "tr_TR"}, {1057, "id_ID"},
    {1058, "uk_UA"}, {1060, "sl_SI"}, {1061, "et_EE"}, {1062, "lv_LV"}, {1063, "lt_LT"},
    {1066, "vi_VN"}, {1069, "eu_ES"}, {1110, "gl_ES"}, {2052, "zh_CN"}, {2055, "de_CH"},
    {2057, "en_GB"}, {2058, "es_MX"}, {2060, "fr_BE"}, {2067, "nl_BE"}, {2068, "nn_NO"},
    {2070, "pt_PT"}, {3079, "de_AT"}, {3081, "en_AU"}, {3082, "es_ES"}, {3084, "fr_CA"},
    {4105, "en_CA"}, {4108, "fr_CH"}, {5129, "en_NZ"}, {6153, "en_IE"}, {7177, "en_ZA"},
};

}  // namespace

QString languageName(int lcid)
{
    if (lcid == kNoLanguage) return QString();
    for (const Language& l : kLanguages)
        if (l.lcid == lcid) return QLatin1String(l.name);
    // Keeps the number visible for an unlisted id: 1100 gives "lcid-1100". languageId() does not
    // parse this form back and gives 0 for it.
    return QStringLiteral("lcid-%1").arg(lcid);
}

int languageId(const QString& name)
{
    QString wanted = name;
    wanted.replace(QLatin1Char('-'), QLatin1Char('_'));
    // The first match wins, so order matters for a name listed twice: "es-ES" gives 1034, and 3082
    // never comes back.
    for (const Language& l : kLanguages)
        if (wanted.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0) return l.lcid;
    return 0;
}

}  // namespace rtf
