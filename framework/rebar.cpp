#include "framework/rebar.h"

#include <QToolBar>

#include "framework/mainframe.h"

namespace fw {

bool Rebar::create(MainFrame* parent, std::uint32_t controlStyle, std::uint32_t style, int id) {
    if (!parent) return false;
    m_frame = parent;
    m_id = id;
    m_controlStyle = controlStyle;
    m_barStyle = (style & 0xFFFF) | CBRS_HIDE_INPLACE;
    m_visible = style & WS_VISIBLE;
    parent->registerControlBar(this);
    return true;
}

bool Rebar::addBand(ControlBar* bar, const QString& text, const QPixmap& background,
                    std::uint32_t bandStyle) {
    auto* band = bar ? qobject_cast<QToolBar*>(bar->barWidget()) : nullptr;
    if (!m_frame || !band || band->parentWidget() != m_frame || m_bands.contains(bar)) return false;
    const bool visible = !band->isHidden();
    m_frame->removeToolBar(band);
    if ((bandStyle & RBBS_BREAK) && !m_bands.isEmpty()) m_frame->addToolBarBreak(Qt::TopToolBarArea);
    m_frame->addToolBar(Qt::TopToolBarArea, band);
    band->setAllowedAreas(Qt::TopToolBarArea);
    band->setFloatable(false);
    // The gripper is the band's handle: it moves the band along the row.
    band->setMovable(!(bandStyle & RBBS_NOGRIPPER));
    if (!text.isEmpty()) band->setWindowTitle(text);
    // The rebar has no widget of its own to be named: each band says where it sits.
    QString where = QStringLiteral("band %1 of the top row").arg(m_bands.size() + 1);
    if (band->isMovable()) where += QStringLiteral(", moved along it by its gripper");
    const QString own = band->accessibleDescription();
    band->setAccessibleDescription(own.isEmpty() ? where : own + QStringLiteral("; ") + where);
    if (!background.isNull()) {
        QPalette palette = band->palette();
        palette.setBrush(QPalette::Window, background);
        band->setPalette(palette);
        band->setAutoFillBackground(true);
    }
    if (m_controlStyle & RBS_BANDBORDERS)
        band->setStyleSheet(QStringLiteral("QToolBar { border-right: 1px solid palette(mid); }"));
    band->setVisible(visible && m_visible);
    m_bands.append(bar);
    bar->setRebarBand(true);
    return true;
}

void Rebar::showBar(bool show) {
    if (show == m_visible) return;
    m_visible = show;
    if (!show) {
        m_shownBeforeHide.clear();
        for (ControlBar* bar : m_bands) {
            if (bar->isBarVisible()) m_shownBeforeHide.append(bar);
            bar->showBar(false);
        }
    } else {
        for (ControlBar* bar : m_shownBeforeHide) bar->showBar(true);
    }
}

}  // namespace fw
