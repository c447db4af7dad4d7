// Style bits that the editor's frame code and the resource templates pass to the framework, in
// one place. The numbers are those of the resource scripts and creation calls the editor was
// written against, so the calls read as they always did; the framework turns each bit into what
// Qt can express. The bits that the dialog templates state are defined with them (res::style)
// and named here again, not numbered twice.
#pragma once

#include <cstdint>

#include <QtCore/qnamespace.h>

#include "res/resources.h"

namespace fw {

// Window styles (main frame, bars, dialogs and their controls).
using res::style::WS_CAPTION;
using res::style::WS_CHILD;
using res::style::WS_POPUP;
using res::style::WS_SYSMENU;
using res::style::WS_VISIBLE;
constexpr std::uint32_t WS_DISABLED = 0x08000000;
constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr std::uint32_t FWS_ADDTOTITLE = 0x00008000;  // frame title shows the active document

// The title bar and its buttons that a window or dialog of `style` has, added to `kind`
// (Qt::Window, Qt::Dialog).
inline Qt::WindowFlags titleBarFlags(std::uint32_t style, Qt::WindowFlags kind)
{
    Qt::WindowFlags flags = kind | Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (kind == Qt::Window && (style & WS_MINIMIZEBOX)) flags |= Qt::WindowMinimizeButtonHint;
    if (kind == Qt::Window && (style & WS_MAXIMIZEBOX)) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Control-bar styles (low word: bar style bits; alignment in the window style).
constexpr std::uint32_t CBRS_HIDE_INPLACE = 0x0008;  // hidden while an item is active in place
constexpr std::uint32_t CBRS_TOOLTIPS = 0x0010;      // tooltips over buttons
constexpr std::uint32_t CBRS_FLYBY = 0x0020;         // prompt in the status bar on hover
constexpr std::uint32_t CBRS_ALIGN_LEFT = 0x1000;
constexpr std::uint32_t CBRS_ALIGN_TOP = 0x2000;
constexpr std::uint32_t CBRS_ALIGN_RIGHT = 0x4000;
constexpr std::uint32_t CBRS_ALIGN_BOTTOM = 0x8000;
constexpr std::uint32_t CBRS_ALIGN_ANY = 0xF000;
constexpr std::uint32_t CBRS_BORDER_LEFT = 0x0100;
constexpr std::uint32_t CBRS_BORDER_TOP = 0x0200;
constexpr std::uint32_t CBRS_BORDER_RIGHT = 0x0400;
constexpr std::uint32_t CBRS_BORDER_BOTTOM = 0x0800;
constexpr std::uint32_t CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr std::uint32_t CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// Toolbar control style.
constexpr std::uint32_t TBSTYLE_FLAT = 0x0800;  // buttons drawn raised only under the pointer

// Rebar control style and band styles.
constexpr std::uint32_t RBS_BANDBORDERS = 0x0400;  // lines between bands
constexpr std::uint32_t RBBS_BREAK = 0x0001;       // band starts a new row
constexpr std::uint32_t RBBS_FIXEDSIZE = 0x0002;   // band cannot be resized
constexpr std::uint32_t RBBS_FIXEDBMP = 0x0020;    // background does not move when resized
constexpr std::uint32_t RBBS_GRIPPERALWAYS = 0x0080;
constexpr std::uint32_t RBBS_NOGRIPPER = 0x0100;

}  // namespace fw
