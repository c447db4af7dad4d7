// The targets of HYPERLINK fields.
#pragma once

#include <QString>

namespace rtf {

// The target of a HYPERLINK field instruction: its address, with "#anchor" for \l; empty
// when the instruction is no hyperlink.
QString hyperlinkTarget(const QString& instruction);

}  // namespace rtf
