// What every control bar of a frame has: an id (the command that shows and hides it for the
// toolbar and status bar), a bar style, and a widget to show or hide.
#pragma once

#include <cstdint>

class QWidget;

namespace fw {

class MainFrame;

class ControlBar {
public:
    virtual ~ControlBar() = default;

    int barId() const { return m_id; }
    std::uint32_t barStyle() const { return m_barStyle; }
    virtual void setBarStyle(std::uint32_t style) { m_barStyle = style; }

    virtual QWidget* barWidget() = 0;
    virtual bool isBarVisible() const;
    virtual void showBar(bool show);

protected:
    int m_id = 0;
    std::uint32_t m_barStyle = 0;
};

}  // namespace fw
