/*
 * Asks the X server, through its XKB extension, whether the named indicator of a lock key is on,
 * and answers nothing at the first step that fails.
 */
#include "framework/keyboardlocks.h"

#include <QGuiApplication>

#if QN_HAVE_XKB
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace fw {

std::optional<bool> keyboardLockState(KeyboardLock lock)
{
#if QN_HAVE_XKB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    const char* name = lock == KeyboardLock::Caps  ? "Caps Lock"
                       : lock == KeyboardLock::Num ? "Num Lock"
                                                   : "Scroll Lock";
    // True asks for an existing atom only: a name unknown to the server gives 0, and no new atom
    // is made.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0) return std::nullopt;
    int state = 0;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr))
        return std::nullopt;
    return state != 0;
#else
    Q_UNUSED(lock);
    return std::nullopt;
#endif
}

}  // namespace fw
