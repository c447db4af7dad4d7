// The status bar: a message pane ("Ready" when idle, a command's prompt while its menu entry or
// button is hovered) and indicator panes, each showing its text while its lock key is on.
#pragma once

#include <span>
#include <vector>

#include <QStatusBar>

#include "framework/barstyles.h"
#include "framework/controlbar.h"

class QLabel;

namespace fw {

class StatusBar : public QStatusBar, public ControlBar {
    Q_OBJECT
public:
    StatusBar();

    bool create(MainFrame* parent, std::uint32_t style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                int id = 59393);
    // One pane per id: 0 is the message pane, any other id an indicator whose text is string
    // `id`. False when an indicator has no string.
    bool setIndicators(std::span<const int> ids);
    bool setIndicators(const int* ids, int count)
    {
        return setIndicators({ids, std::size_t(count)});
    }

    QWidget* barWidget() override { return this; }

    QString idleText() const;
    QString messageText() const;          // what the message pane shows now
    QString indicatorText(int id) const;  // what the indicator shows now (blank while off)
    int indicatorCount() const { return int(m_panes.size()); }
    int indicatorId(int index) const { return m_panes.at(index).id; }

    // Shows the indicators' states: lock on shows the text, off or unknown shows blank.
    void updateIndicators();

private:
    void announceMessage(const QString& message);

    struct Pane {
        int id;
        QLabel* label;
        QString text;
    };
    std::vector<Pane> m_panes;
    QLabel* m_messagePane = nullptr;
};

}  // namespace fw
