// The frame of one document window.
#pragma once

#include <cstdint>

#include "framework/mdichild.h"

class CChildFrame : public fw::ChildFrame {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    CChildFrame();

    // Offered the window's style before the window is made; changes nothing.
    bool PreCreateWindow(std::uint32_t& style);

    bool create(int resourceId, const fw::RuntimeClass& viewClass, fw::Document* doc,
                fw::MainFrame* mainFrame) override;
};
