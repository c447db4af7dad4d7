// Languages as RTF names them (Windows language ids, \lang1033) and as dictionaries and the
// other file types name them ("en_US", "en-US").
#pragma once

#include <QString>

namespace rtf {

// The id that says "no language": text not to be proofed.
constexpr int kNoLanguage = 1024;

// "en_US" for 1033; an empty string for kNoLanguage; "lcid-N" for an id this table does not
// know, which no dictionary is named after.
QString languageName(int lcid);
// 1033 for "en_US" or "en-US"; 0 for a name the table does not know.
int languageId(const QString& name);

}  // namespace rtf
