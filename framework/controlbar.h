// What every control bar of a frame has: an id (the command that shows and hides it for the
// toolbar and status bar), a bar style, and a widget to show or hide. Toolbars, button bars and
// rebars are made with CBRS_HIDE_INPLACE: hidden while an embedded item is active in place,
// unless the frame clears the bit.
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
    // A band of a rebar shows and hides with it while an item is active in place.
    bool isRebarBand() const { return m_rebarBand; }
    void setRebarBand(bool band) { m_rebarBand = band; }
    virtual bool isBarVisible() const;
    virtual void showBar(bool show);

protected:
    int m_id = 0;
    std::uint32_t m_barStyle = 0;
    bool m_rebarBand = false;
};

}  // namespace fw
