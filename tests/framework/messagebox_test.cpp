// Message boxes: caption, text from a string id, buttons and answers, through the presenter.
#include <gtest/gtest.h>

#include "framework/application.h"
#include "framework/messagebox.h"
#include "res/resources.h"

using namespace fw;

TEST(MessageBox, GoesThroughThePresenterWithTheApplicationsName)
{
    Application app;  // no name of its own: string 57344
    std::vector<Message> seen;
    int answer = IDOK;
    const MessagePresenter previous = setMessagePresenter([&](const Message& m) {
        seen.push_back(m);
        return answer;
    });
    EXPECT_EQ(messageBox(IDP_SOCKETS_INIT_FAILED), IDOK);
    answer = IDNO;
    EXPECT_EQ(messageBox("Save changes to Qn1?", MessageButtons::YesNoCancel), IDNO);
    setMessagePresenter(previous);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "qn");
    EXPECT_EQ(seen[0].text, "Windows sockets initialization failed.");
    EXPECT_EQ(seen[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(seen[0].owner, nullptr);  // no window yet
    EXPECT_EQ(seen[1].buttons, MessageButtons::YesNoCancel);
}

TEST(MessageBox, WithoutAScreenItAnswersWithoutWaiting)
{
    // Offscreen, the default presenter writes the text out and gives the harmless answer.
    EXPECT_EQ(messageBox("shown on standard error"), IDOK);
    EXPECT_EQ(messageBox("Save changes?", MessageButtons::YesNoCancel), IDCANCEL);
}
