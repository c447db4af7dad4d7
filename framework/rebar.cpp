#include "framework/rebar.h"

#include <functional>

#include <QCoreApplication>
#include <QEvent>
#include <QToolBar>

#include "framework/mdiframe.h"

namespace fw {
namespace {
// Calls `resized` after each resize of the object it watches.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QObject* parent, std::function<void()> resized)
        : QObject(parent), m_resized(std::move(resized))
    {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            m_resized();
        return false;
    }

private:
    std::function<void()> m_resized;
};
}  // namespace

bool Rebar::create(MainFrame* parent, std::uint32_t controlStyle, std::uint32_t style, int id)
{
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
                    std::uint32_t bandStyle)
{
    auto* band = bar ? qobject_cast<QToolBar*>(bar->barWidget()) : nullptr;
    if (!m_frame || !band || band->parentWidget() != m_frame || m_bands.contains(bar)) return false;
    const bool visible = !band->isHidden();
    m_frame->removeToolBar(band);
    m_frame->addToolBar(Qt::TopToolBarArea, band);
    band->setAllowedAreas(Qt::TopToolBarArea);
    band->setFloatable(false);
    // The gripper is the band's handle: it moves the band along the row.
    band->setMovable(!(bandStyle & RBBS_NOGRIPPER));
    if (!text.isEmpty()) band->setWindowTitle(text);
    // The rebar has no widget of its own to be named: each band says where it sits.
    QString where =
        QCoreApplication::translate("fw", "band %1 of the top row").arg(m_bands.size() + 1);
    if (band->isMovable())
        where += QCoreApplication::translate("fw", ", moved along it by its gripper");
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
    m_bandStyles.append(bandStyle);
    bar->setRebarBand(true);
    if (m_bands.size() == 1)
        m_frame->installEventFilter(new ResizeWatcher(m_frame, [this] { arrangeRows(); }));
    arrangeRows();
    return true;
}

void Rebar::arrangeRows()
{
    // A band that no longer fits beside the ones before it goes to a row of its own, as a
    // rebar does, so that every band shows all its buttons; it comes back when there is room.
    if (!m_frame || m_arranging) return;
    m_arranging = true;
    const int room = m_frame->width();
    int used = 0;
    for (int i = 0; i < m_bands.size(); ++i) {
        auto* band = qobject_cast<QToolBar*>(m_bands[i]->barWidget());
        if (!band || band->isHidden()) continue;
        const int wanted = band->sizeHint().width();
        const bool asked = m_bandStyles.value(i) & RBBS_BREAK;
        const bool wrap = used > 0 && (asked || used + wanted > room);
        if (wrap != m_frame->toolBarBreak(band)) {
            if (wrap)
                m_frame->insertToolBarBreak(band);
            else
                m_frame->removeToolBarBreak(band);
        }
        used = (wrap ? 0 : used) + wanted;
    }
    m_arranging = false;
}

void Rebar::showBar(bool show)
{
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
