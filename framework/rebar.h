// The band area at the top of the main window: each bar added becomes a band, in the order
// added, in one row unless a band asks for a break or no longer fits beside the bands before it
// (then it starts a row, until the window is wide enough again), with a gripper to move it
// along the row.
#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include "framework/barstyles.h"
#include "framework/controlbar.h"

class QToolBar;

namespace fw {

class Rebar : public ControlBar {
public:
    bool create(MainFrame* parent, std::uint32_t controlStyle = RBS_BANDBORDERS,
                std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                      CBRS_TOP,
                int id = 59396);

    // `bar` must be a toolbar or a button bar of the same frame. False when it is not.
    bool addBand(ControlBar* bar, const QString& text = {}, const QPixmap& background = {},
                 std::uint32_t bandStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);

    const QList<ControlBar*>& bands() const { return m_bands; }

    // The rebar has no widget of its own; showing or hiding it shows or hides its bands.
    QWidget* barWidget() override { return nullptr; }
    bool isBarVisible() const override { return m_visible; }
    void showBar(bool show) override;

private:
    void arrangeRows();

    MainFrame* m_frame = nullptr;
    QList<std::uint32_t> m_bandStyles;
    bool m_arranging = false;
    std::uint32_t m_controlStyle = 0;
    bool m_visible = false;
    QList<ControlBar*> m_bands;
    QList<ControlBar*> m_shownBeforeHide;  // bands to show again with the rebar
};

}  // namespace fw
