// The application: start-up, the document type, the main window, and the About box.
#pragma once

#include "framework/application.h"

class CQnApp : public fw::Application {
    FW_DECLARE_COMMAND_MAP()

public:
    // No name of its own: the name is string 57344, "qn".
    CQnApp();

    // True to run the event loop, false to end the process.
    bool InitInstance();
    bool initInstance() override { return InitInstance(); }

    void OnAppAbout();

protected:
    fw::CommandLineTexts commandLineTexts() const override;
};
